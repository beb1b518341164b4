// A smart pointer that holds one reference to a Ref-derived object.
//
// Taking a raw pointer is always spelled out (`RefPtr<T>(p)`, `reset(p)`),
// so that every place that starts to own an object says so.
#pragma once

#include <cstddef>
#include <utility>

namespace engine {

template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    explicit RefPtr(T* object) : ptr_(object) {
        if (ptr_) ptr_->retain();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.ptr_) {}
    RefPtr(RefPtr&& other) noexcept : ptr_(other.ptr_) { other.ptr_ = nullptr; }
    template <class U>
    RefPtr(const RefPtr<U>& other) : RefPtr(other.get()) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& other) {
        reset(other.ptr_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            T* old = ptr_;
            ptr_ = other.ptr_;
            other.ptr_ = nullptr;
            if (old) old->release();
        }
        return *this;
    }

    // Hands the held reference to the autorelease pool and lets go: the
    // object lives until the end of the frame, as one fresh from create().
    T* autorelease() {
        T* object = ptr_;
        ptr_ = nullptr;
        if (object) object->autorelease();
        return object;
    }

    void reset(T* object = nullptr) {
        if (object) object->retain();
        T* old = ptr_;
        ptr_ = object;
        if (old) old->release();
    }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.ptr_ == b.ptr_; }
    friend bool operator!=(const RefPtr& a, const RefPtr& b) { return a.ptr_ != b.ptr_; }
    friend bool operator==(const RefPtr& a, const T* b) { return a.ptr_ == b; }
    friend bool operator!=(const RefPtr& a, const T* b) { return a.ptr_ != b; }
    friend bool operator==(const T* a, const RefPtr& b) { return a == b.ptr_; }
    friend bool operator!=(const T* a, const RefPtr& b) { return a != b.ptr_; }

private:
    T* ptr_ = nullptr;
};

}  // namespace engine
