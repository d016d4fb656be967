#pragma once

namespace codec {

// Records that a header held an attribute of some name; its value is read where it is needed
// and not kept.
class ExrAttribute {};

}  // namespace codec
