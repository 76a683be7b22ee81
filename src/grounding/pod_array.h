// A growable array of plain values kept in one block from the C allocator.
//
// The grounder's per-atom arrays grow to hundreds of megabytes.  A vector
// grows by allocating a new block, copying and freeing the old one, so the
// old and the new block live side by side at each doubling; growing with
// realloc lets the allocator extend a large block in place (on Linux by
// remapping its pages), which copies nothing and keeps the peak at the size
// of the array itself.  A zero-filled array comes from calloc, whose fresh
// pages need no clearing.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

#include "representation/errors.h"

namespace grounding {

template <class T>
class PodArray {
    static_assert(std::is_trivially_copyable_v<T>, "PodArray holds plain values only");

public:
    PodArray() = default;
    PodArray(const PodArray&) = delete;
    PodArray& operator=(const PodArray&) = delete;
    PodArray(PodArray&& other) noexcept { swap(other); }
    PodArray& operator=(PodArray&& other) noexcept
    {
        if (this != &other) {
            release();
            swap(other);
        }
        return *this;
    }
    ~PodArray() { std::free(data_); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

    void reserve(size_t n)
    {
        if (n > capacity_)
            reallocate(n);
    }
    void push_back(const T& value)
    {
        if (size_ == capacity_)
            reallocate(capacity_ ? capacity_ * 2 : 16);
        data_[size_++] = value;
    }
    void append(const T* values, size_t n)
    {
        if (size_ + n > capacity_)
            reallocate(std::max(size_ + n, capacity_ * 2));
        for (size_t i = 0; i < n; ++i)
            data_[size_ + i] = values[i];
        size_ += n;
    }
    // Replaces the contents by n zero-filled values.
    void assignZeros(size_t n)
    {
        release();
        if (n == 0)
            return;
        data_ = static_cast<T*>(std::calloc(n, sizeof(T)));
        if (!data_)
            outOfMemory();
        size_ = capacity_ = n;
    }
    void clear() { size_ = 0; }
    void release()
    {
        std::free(data_);
        data_ = nullptr;
        size_ = capacity_ = 0;
    }
    void swap(PodArray& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

private:
    void reallocate(size_t n)
    {
        void* p = std::realloc(data_, n * sizeof(T));
        if (!p)
            outOfMemory();
        data_ = static_cast<T*>(p);
        capacity_ = n;
    }

    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

} // namespace grounding
