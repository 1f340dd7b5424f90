#pragma once
#include "platform/bus/BusValue.h"

#include <gio/gio.h>

// BusValue to and from GVariant (the bus side only).
namespace platform {

BusValue FromVariant(GVariant* v);
// A new floating GVariant of `type` holding `value`; null when the value does not fit the type.
GVariant* ToVariant(const BusValue& value, const GVariantType* type);
// The tuple of the arguments `args` declares (in or out), or null.
GVariant* ToArgsTuple(const BusList& values, GDBusArgInfo** args);

} // namespace platform
