#pragma once
// Finding where one JSON record ends by bracket matching alone: strings are
// skipped (with their escapes), brackets of either kind counted, nothing
// else looked at. The database reader hands every run of a big file to a
// thread of its own and needs the spans first; that one pass over the whole
// file is the part no thread shares, so it goes 64 bytes at a time.
namespace vt {

// p at the opening '{' or '[' of a value inside [p, end): one past its
// matching closing bracket, or null when the text ends first or nests
// deeper than maxDepth.
const char* recordEnd(const char* p, const char* end, int maxDepth);

}  // namespace vt
