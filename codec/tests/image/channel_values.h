#pragma once

#include <vector>

namespace codec {

// The channel values of a colour or pixel, for comparing with a list in tests.
template <typename C>
std::vector<double> channelValues(const C& c) {
    std::vector<double> v;
    for (int i = 0; i < c.length(); ++i) v.push_back(c[i]);
    return v;
}

}  // namespace codec
