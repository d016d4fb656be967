#pragma once

namespace codec {

// One image resource block of a PSD document. Resources are not interpreted: the document's map
// of them records which ids occur.
class PsdImageResource {};

}  // namespace codec
