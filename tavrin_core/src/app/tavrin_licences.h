#pragma once

#include <QString>
#include <vector>

namespace tavrin {

// A component that ships with every tool of the frame, and the licence it comes under.
struct TavrinComponentLicence {
    QString name;
    QString copyright;
    QString licenceName;
    QString text;  // the licence's full text(s)
};

// Qt, zlib, nlohmann-json, the fonts and the icon font, in that order.
const std::vector<TavrinComponentLicence>& tavrinComponentLicences();

}  // namespace tavrin
