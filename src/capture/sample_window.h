#pragma once
// The capture's sliding window of the last accepted samples, oldest first.
//
// A vector that dropped its oldest sample on every push would move the whole
// window (150 samples of strings and extras) for each new epoch, which is
// most of what a log import costs. Here the window is the tail of a buffer
// that grows to twice the window and is then compacted once: each push
// costs one copy and, amortised, one move, and the window stays contiguous,
// so it reads as a span of samples wherever a list of samples is wanted.
// Samples that have left the window are never visible through it.
#include <cstddef>
#include <span>

#include "model/sample.h"

namespace vt {

class SampleWindow {
public:
    explicit SampleWindow(std::size_t capacity) : capacity_(capacity) {}

    std::size_t capacity() const { return capacity_; }
    std::size_t size() const { return buf_.size() - head_; }
    bool empty() const { return size() == 0; }

    const Sample* data() const { return buf_.data() + head_; }
    const Sample* begin() const { return data(); }
    const Sample* end() const { return buf_.data() + buf_.size(); }
    const Sample& operator[](std::size_t i) const { return buf_[head_ + i]; }
    const Sample& front() const { return buf_[head_]; }
    const Sample& back() const { return buf_.back(); }
    std::span<const Sample> span() const { return {data(), size()}; }

    void clear() {
        buf_.clear();
        head_ = 0;
    }

    // Appends s; a full window lets its oldest sample go.
    void push_back(const Sample& s) {
        if (capacity_ == 0) return;
        if (size() == capacity_) ++head_;
        if (buf_.size() >= 2 * capacity_) {
            buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(head_));
            head_ = 0;
        }
        buf_.push_back(s);
    }

private:
    std::size_t capacity_;
    std::size_t head_ = 0;  // index in buf_ of the window's oldest sample
    Samples buf_;
};

}  // namespace vt
