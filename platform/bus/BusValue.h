#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// A value that crosses the session bus, without the bus library's types: what a call brings and
// what its answer carries. The wire types come from the interface's introspection; a value is
// fitted to the type its argument declares (an integer to i, u or x, a list to an array or a
// structure, pairs to a dictionary).
namespace platform {

struct BusValue;
using BusList = std::vector<BusValue>;
using BusDict = std::vector<std::pair<std::string, BusValue>>;

struct BusValue {
    std::variant<std::monostate, bool, std::int64_t, double, std::string, BusList, BusDict> value;

    BusValue() = default;
    BusValue(bool b) : value(b) {}
    BusValue(int i) : value(std::int64_t(i)) {}
    BusValue(unsigned u) : value(std::int64_t(u)) {}
    BusValue(std::int64_t i) : value(i) {}
    BusValue(double d) : value(d) {}
    BusValue(const char* s) : value(std::string(s)) {}
    BusValue(std::string s) : value(std::move(s)) {}
    BusValue(BusList l) : value(std::move(l)) {}
    BusValue(BusDict d) : value(std::move(d)) {}

    const bool* Bool() const { return std::get_if<bool>(&value); }
    const std::int64_t* Int() const { return std::get_if<std::int64_t>(&value); }
    const std::string* String() const { return std::get_if<std::string>(&value); }
    const BusList* List() const { return std::get_if<BusList>(&value); }
    const BusDict* Dict() const { return std::get_if<BusDict>(&value); }
};

} // namespace platform
