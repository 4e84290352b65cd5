#pragma once

#include <algorithm>
#include <vector>

// The middle value of the samples (the upper middle one for an even count).
template <typename T>
T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
