#pragma once
// Names in the order a reader expects, not in byte order: "adam" beside "Adam", both before
// "Zoe", and "émile" among the e's. The user's locale orders them where it has a collation of
// its own; under the C locale (or none), letters are compared without case or accents first,
// then with them, then byte by byte, so that equal-looking names still keep one order.
#include <string>

namespace VNGameplay {

// Negative, zero or positive as `a` comes before, with or after `b`.
int CompareNames(const std::string& a, const std::string& b);

}  // namespace VNGameplay
