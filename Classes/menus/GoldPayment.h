// Paying an item with gold, as the shop and the gun picker do it: with enough
// gold the price is taken, the new balance stored and "UpdateGold" posted
// (the top bar refreshes); short of gold nothing is paid and the coin offer
// "mRewardCoins" opens on the running scene (one at a time).
#pragma once

class GoldPayment {
public:
    static constexpr const char* kRewardCoinsName = "mRewardCoins";
    static constexpr int kRewardCoinsZOrder = 2001;

    // True when `price` was paid.
    static bool pay(int price);
};
