#pragma once
// Results and curves shared instead of copied. The status snapshot is taken
// four times a second; a finished run's result holds thousands of curve
// points, and copying it (or turning the preview curve into JSON) on every
// tick would cost more than the whole rest of the tick. Both are immutable
// once made, so every holder can keep the same one.
#include <memory>

#include "model/json.h"
#include "rava/curve_point.h"

namespace vt {

// A record held by reference; reads as a null record when empty.
class SharedJson {
public:
    SharedJson() = default;
    SharedJson(Json j) : p_(j.is_null() ? nullptr : std::make_shared<const Json>(std::move(j))) {}

    const Json& operator*() const { return p_ ? *p_ : null(); }
    const Json* operator->() const { return &**this; }
    operator const Json&() const { return **this; }
    bool is_null() const { return !p_; }
    bool sameAs(const SharedJson& o) const { return p_ == o.p_; }

private:
    static const Json& null() {
        static const Json n;
        return n;
    }
    std::shared_ptr<const Json> p_;
};

// A curve held by reference; reads as an empty curve when none. Made from a
// record's curve list it is converted once, where it is assigned.
class SharedCurve {
public:
    SharedCurve() = default;
    SharedCurve(Curve c) : p_(c.empty() ? nullptr : std::make_shared<const Curve>(std::move(c))) {}
    SharedCurve(const Json& list) : SharedCurve(curveFromJson(list)) {}

    const Curve& operator*() const { return p_ ? *p_ : none(); }
    const Curve* operator->() const { return &**this; }
    bool empty() const { return !p_; }
    std::size_t size() const { return p_ ? p_->size() : 0; }
    bool sameAs(const SharedCurve& o) const { return p_ == o.p_; }

private:
    static const Curve& none() {
        static const Curve c;
        return c;
    }
    std::shared_ptr<const Curve> p_;
};

}  // namespace vt
