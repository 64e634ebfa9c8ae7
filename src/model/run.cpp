#include "model/run.h"

#include <mutex>

namespace vt {

namespace {

std::mutex g_failMutex;
std::optional<Error> g_fail;

}  // namespace

void noteLazyReadFailure(const Error& e) {
    std::lock_guard<std::mutex> l(g_failMutex);
    if (!g_fail) g_fail = e;
}

std::optional<Error> takeLazyReadFailure() {
    std::lock_guard<std::mutex> l(g_failMutex);
    return std::exchange(g_fail, std::nullopt);
}

void LazySamples::build() const {
    // A failed read leaves the samples empty and not built: a stale source
    // refuses at once every time it is asked again, and nothing built from
    // it can ever be written back.
    auto s = span_->src->samples(span_->off, span_->len);
    if (!s) {
        noteLazyReadFailure(s.error());
        return;
    }
    v_ = std::move(*s);
    built_ = true;
}

void Run::buildKept() const {
    if (kept.empty()) return;
    auto& self = const_cast<Run&>(*this);
    const Json& res = get(fields, "result");
    if (!res.is_object()) {
        self.kept.clear();
        return;
    }
    std::vector<Kept> left;
    for (const Kept& k : kept) {
        // A list put into the result by hand since the load is the run's.
        if (res.contains(k.key)) continue;
        auto v = k.span.src->value(k.span.off, k.span.len);
        if (!v) {
            noteLazyReadFailure(v.error());
            left.push_back(k);
            continue;
        }
        // The list is part of what the record holds all along; building it
        // in changes no value anyone could have read.
        self.fields["result"][k.key] = std::move(*v);
    }
    self.kept = std::move(left);
}

Json runToJson(const Run& r) {
    const Json& rec = r.record();
    Json j = rec.is_object() ? rec : Json::object();
    if (r.rawTyped) {
        Json raw = Json::array();
        for (const Sample& s : r.raw) raw.push_back(sampleToJson(s));
        j["raw"] = std::move(raw);
    }
    return j;
}

Run runFromJson(const Json& j) {
    Run r;
    if (!j.is_object()) return r;
    r.fields = j;
    auto it = r.fields.find("raw");
    if (it != r.fields.end() && it->is_array()) {
        bool allObjects = true;
        for (const Json& e : *it)
            if (!e.is_object()) {
                allObjects = false;
                break;
            }
        if (allObjects) {
            Samples raw;
            raw.reserve(it->size());
            for (const Json& e : *it) raw.push_back(sampleFromJson(e));
            r.raw = std::move(raw);
            r.fields.erase(it);
        } else {
            r.rawTyped = false;
        }
    } else if (it != r.fields.end()) {
        r.rawTyped = false;
    }
    // A run without any "raw" key reads back as an empty list.
    return r;
}

}  // namespace vt
