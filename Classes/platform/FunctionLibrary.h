// Device functions of the app's Java side (static methods of
// cn/kelpmoor/toolkit/FunctionLibrary): vibration, rating page, alerts, web
// links, version name, the local reminder, page information, saving pictures.
// A method the Java side lacks answers false, 0 or an empty string.
#pragma once

#include <string>

class FunctionLibrary {
public:
    static constexpr const char* kJavaClassName = "cn/kelpmoor/toolkit/FunctionLibrary";
    static constexpr const char* kEnableShakeKey = "EnableShake";

    static FunctionLibrary* getInstance();

    const std::string& getJavaClassName() const { return javaClassName_; }
    void setJavaClassName(const std::string& name) { javaClassName_ = name; }

    void doRate();                            // doRate ()V
    void doShake(int ms);                     // doShake (I)V, whatever the vibration setting
    void doSendEmail();                       // doSendEmail ()V
    void doAlert(const std::string& text);    // alert (Ljava/lang/String;)V
    void openWebUrl(const std::string& url);  // openWebUrl (Ljava/lang/String;)V
    std::string getVersionName();             // getCurVersionName ()Ljava/lang/String;
    std::string getReleaseVersion();          // GetReleaseVersion ()Ljava/lang/String;
    std::string getCurrentCountry();          // getCurrentCountry ()Ljava/lang/String;
    std::string getAppPageInfo();             // getAppPageInfo ()Ljava/lang/String;
    // copyToPhoto (Ljava/lang/String;Ljava/lang/String;)Z
    bool copyToPhoto(const std::string& path, const std::string& name);
    // doShareImage (Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V
    void doShareImage(const std::string& a, const std::string& b, const std::string& c);
    void doOpenStoreUrl(const std::string& url);  // doOpenStoreUrl (Ljava/lang/String;)V
    bool isNetworkConnected();                    // isNetworkConnected ()Z
    bool getIsADMOBScreenOut();                   // getIsADMOBScreenOut ()Z
    void addNoticfy(int seconds);  // addNoticfy (I)V: a local notification that many seconds ahead

    // The vibration switch, stored under "EnableShake" (default true).
    bool getEnableShake();
    void setEnableShake(bool on);

    // True when the window is at least twice as high as it is wide.
    bool isDeviceIPhoneX();

    // Seconds from the local time h:m:s to the next daily reminder, at 12:01
    // or 19:01: the target is 19:00 for 12 <= h <= 18, else 12:00 (tomorrow's
    // when h > 18), plus 60 seconds.
    static int getDailyNoticeDelay(int hour, int minute, int second);
    // Schedules the daily reminder from the engine clock's local time.
    void addDailyNotice();

private:
    FunctionLibrary();

    std::string javaClassName_ = kJavaClassName;
    bool enableShake_ = true;
};
