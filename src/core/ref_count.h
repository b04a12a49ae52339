// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

// Base of shared resources: a new object carries one reference for its creator, every
// further holder increments refCount, and the last Release deletes the object.
class RefCount {
public:
    RefCount() = default;
    RefCount(const RefCount&) : refCount(1) {}
    RefCount& operator=(const RefCount&) { return *this; }
    virtual ~RefCount() = default;

    void AddRef() { ++refCount; }
    int32_t Release() {
        int32_t count = --refCount;
        if (count == 0) delete this;
        return count;
    }

    int32_t refCount = 1;
};

// A counted pointer slot: storing a new object takes a reference on it and releases the old
// one afterwards.
template <class T>
class Ref {
public:
    Ref() = default;
    // Adopts a reference the caller already holds (a freshly made object).
    static Ref Adopt(T* object) {
        Ref r;
        r.object_ = object;
        return r;
    }
    Ref(T* object) : object_(object) {
        if (object_) object_->AddRef();
    }
    Ref(const Ref& other) : Ref(other.object_) {}
    Ref(Ref&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    Ref& operator=(const Ref& other) {
        Reset(other.object_);
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            T* old = object_;
            object_ = other.object_;
            other.object_ = nullptr;
            if (old) old->Release();
        }
        return *this;
    }
    ~Ref() {
        if (object_) object_->Release();
    }
    void Reset(T* object = nullptr) {
        if (object) object->AddRef();
        T* old = object_;
        object_ = object;
        if (old) old->Release();
    }
    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};
