// A read-only view of a list of RefPtr that hands out plain pointers: the
// owner of the list keeps the references, callers walk it as a list of T*.
// Like any view it is valid until the list changes.
#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

#include "engine/base/RefPtr.h"

namespace engine {

// Holds a pointer to the owner's vector, and its iterator holds a pointer into that vector's
// storage, so nothing is copied or retained. Reading an element goes through RefPtr::get() and
// yields a plain T*. The vector must outlive the view; size() and begin() read it afresh on each
// call, but an iterator already taken dangles once the vector reallocates.
template <class T>
class RefPtrView {
public:
    // Random access lets standard algorithms jump and measure distances in constant time. The
    // reference type is T* by value because the list stores RefPtr objects, so there is no T* to
    // refer to and the list cannot be changed through an iterator.
    class iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = T*;

        iterator() = default;
        explicit iterator(const RefPtr<T>* at) : at_(at) {}

        T* operator*() const { return at_->get(); }
        T* operator[](difference_type n) const { return at_[n].get(); }
        iterator& operator++() {
            ++at_;
            return *this;
        }
        // The returned iterator keeps the old position while this one moves on.
        iterator operator++(int) { return iterator(at_++); }
        iterator& operator--() {
            --at_;
            return *this;
        }
        iterator operator--(int) { return iterator(at_--); }
        iterator& operator+=(difference_type n) {
            at_ += n;
            return *this;
        }
        iterator& operator-=(difference_type n) {
            at_ -= n;
            return *this;
        }
        // The iterator comes in by value, so += moves a copy and the caller's stays put.
        friend iterator operator+(iterator i, difference_type n) { return i += n; }
        friend iterator operator+(difference_type n, iterator i) { return i += n; }
        friend iterator operator-(iterator i, difference_type n) { return i -= n; }
        // Counts elements; both iterators must come from the same list.
        friend difference_type operator-(iterator a, iterator b) { return a.at_ - b.at_; }
        friend bool operator==(iterator a, iterator b) { return a.at_ == b.at_; }
        friend bool operator!=(iterator a, iterator b) { return a.at_ != b.at_; }
        friend bool operator<(iterator a, iterator b) { return a.at_ < b.at_; }
        friend bool operator>(iterator a, iterator b) { return a.at_ > b.at_; }
        friend bool operator<=(iterator a, iterator b) { return a.at_ <= b.at_; }
        friend bool operator>=(iterator a, iterator b) { return a.at_ >= b.at_; }

    private:
        const RefPtr<T>* at_ = nullptr;
    };

    explicit RefPtrView(const std::vector<RefPtr<T>>& list) : list_(&list) {}

    iterator begin() const { return iterator(list_->data()); }
    // One past the last element, so it must not be dereferenced. For an empty list it equals
    // begin() and loops do not run.
    iterator end() const { return iterator(list_->data() + list_->size()); }
    size_t size() const { return list_->size(); }
    bool empty() const { return list_->empty(); }
    // The index is not checked against size(); front() and back() likewise need a non-empty list.
    T* operator[](size_t i) const { return (*list_)[i].get(); }
    T* front() const { return list_->front().get(); }
    T* back() const { return list_->back().get(); }
    // A copy of the pointers (not retained).
    std::vector<T*> toVector() const { return std::vector<T*>(begin(), end()); }

private:
    const std::vector<RefPtr<T>>* list_;
};

}  // namespace engine
