#pragma once

// Every member of the IfdValue family.
#include "exif/ifd_list_value.h"
#include "exif/ifd_value.h"
#include "exif/ifd_value_ascii.h"
#include "exif/ifd_value_ifd.h"
