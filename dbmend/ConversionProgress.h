#pragma once
// What a long conversion reports while it runs: the step it begins and the rows done so far.
// Called on the converting thread (Dbmend's main thread).

#include <cstddef>
#include <string_view>

namespace orvane::dbmend {

class ConversionProgress {
  public:
    virtual ~ConversionProgress() = default;
    // A step begins; label names its table ("그룹 테이블").
    virtual void stepStarted(std::string_view label) = 0;
    // After every row: rows done of rows total over the whole conversion.
    virtual void rowsDone(std::size_t done, std::size_t total) = 0;
};

}  // namespace orvane::dbmend
