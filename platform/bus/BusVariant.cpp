/*
 * Converts between BusValue and GVariant, fitting each value to a GVariant type taken from
 * introspection. ToVariant dispatches on the type: 'v' goes through Inferred, basic codes through
 * the boolean and string checks or Number, and arrays, dictionaries and tuples through Container,
 * which recurses into ToVariant for each member. FromVariant walks the other way, widening every
 * integer to int64 and turning containers into BusList or BusDict. ToArgsTuple builds the argument
 * tuple of a method or signal from its declared argument signatures. A value that does not fit
 * makes the result null, and partly built containers are released.
 */
#include "platform/bus/BusVariant.h"

#include <algorithm>
#include <limits>
#include <string>

namespace platform {
namespace {

std::int64_t Clamp(std::int64_t v, std::int64_t low, std::int64_t high) { return std::clamp(v, low, high); }

// What a variant ('v') carries when the value alone decides the type.
GVariant* Inferred(const BusValue& value)
{
    if (const bool* b = value.Bool())
        return g_variant_new_boolean(*b);
    // An integer in int32 range goes out as 'i' and a wider one as 'x': 5 becomes int32 5, while
    // 3000000000 becomes int64.
    if (const std::int64_t* i = value.Int())
        return *i >= std::numeric_limits<gint32>::min() && *i <= std::numeric_limits<gint32>::max()
                   ? g_variant_new_int32(gint32(*i))
                   : g_variant_new_int64(*i);
    if (const double* d = std::get_if<double>(&value.value))
        return g_variant_new_double(*d);
    // Text that is not valid UTF-8 yields null, which makes the enclosing ToVariant fail too.
    if (const std::string* s = value.String())
        return g_utf8_validate(s->c_str(), gssize(s->size()), nullptr) ? g_variant_new_string(s->c_str()) : nullptr;
    // Pairs become a{sv} and lists av, so each member is inferred again inside its own variant.
    if (value.Dict())
        return ToVariant(value, G_VARIANT_TYPE("a{sv}"));
    if (value.List())
        return ToVariant(value, G_VARIANT_TYPE("av"));
    return nullptr;
}

// Builds a numeric basic value for `code`. Booleans count as 1 and 0, a double is accepted only
// for 'd', and anything else yields null, so 2.5 given for 'i' fails rather than being truncated.
GVariant* Number(const BusValue& value, char code)
{
    std::int64_t i = 0;
    if (const std::int64_t* n = value.Int())
        i = *n;
    else if (const bool* b = value.Bool())
        i = *b ? 1 : 0;
    else if (code == 'd' && std::get_if<double>(&value.value))
        return g_variant_new_double(std::get<double>(value.value));
    else
        return nullptr;
    // Out-of-range integers are clamped, not rejected: 300 for 'y' gives 255, -5 for 'u' gives 0,
    // and a negative value for 't' gives 0. Basic codes without a case here, such as 'h', yield
    // null.
    switch (code) {
    case 'y': return g_variant_new_byte(guchar(Clamp(i, 0, 255)));
    case 'n': return g_variant_new_int16(gint16(Clamp(i, INT16_MIN, INT16_MAX)));
    case 'q': return g_variant_new_uint16(guint16(Clamp(i, 0, UINT16_MAX)));
    case 'i': return g_variant_new_int32(gint32(Clamp(i, INT32_MIN, INT32_MAX)));
    case 'u': return g_variant_new_uint32(guint32(Clamp(i, 0, UINT32_MAX)));
    case 'x': return g_variant_new_int64(i);
    case 't': return g_variant_new_uint64(guint64(std::max<std::int64_t>(i, 0)));
    case 'd': return g_variant_new_double(double(i));
    default: return nullptr;
    }
}

// Every member goes through ToVariant with its element type. The builder takes ownership of
// floating children, so clearing it on failure also frees the members already added.
GVariant* Container(const BusValue& value, const GVariantType* type)
{
    GVariantBuilder builder;
    if (g_variant_type_is_array(type)) {
        const GVariantType* element = g_variant_type_element(type);
        g_variant_builder_init(&builder, type);
        // An array of dict entries needs a BusDict; each key is converted from its string form to
        // the declared key type.
        if (g_variant_type_is_dict_entry(element)) {
            const BusDict* dict = value.Dict();
            if (!dict) {
                g_variant_builder_clear(&builder);
                return nullptr;
            }
            const GVariantType* keyType = g_variant_type_key(element);
            const GVariantType* valueType = g_variant_type_value(element);
            for (const auto& [key, item] : *dict) {
                GVariant* k = ToVariant(BusValue(key), keyType);
                GVariant* v = k ? ToVariant(item, valueType) : nullptr;
                if (!v) {
                    // The key was built but never added to the builder, so sinking and unreffing
                    // it frees it.
                    if (k)
                        g_variant_unref(g_variant_ref_sink(k));
                    g_variant_builder_clear(&builder);
                    return nullptr;
                }
                g_variant_builder_add_value(&builder, g_variant_new_dict_entry(k, v));
            }
            return g_variant_builder_end(&builder);
        }
        // Every other array needs a BusList; an empty list gives an empty array of the element
        // type.
        const BusList* list = value.List();
        if (!list) {
            g_variant_builder_clear(&builder);
            return nullptr;
        }
        for (const BusValue& item : *list) {
            GVariant* v = ToVariant(item, element);
            if (!v) {
                g_variant_builder_clear(&builder);
                return nullptr;
            }
            g_variant_builder_add_value(&builder, v);
        }
        return g_variant_builder_end(&builder);
    }
    if (g_variant_type_is_tuple(type)) {
        const BusList* list = value.List();
        // A structure needs a BusList with exactly as many items as the tuple declares. The check
        // comes before the builder is initialised, so nothing needs clearing here.
        if (!list || g_variant_type_n_items(type) != list->size())
            return nullptr;
        g_variant_builder_init(&builder, type);
        const GVariantType* item = g_variant_type_first(type);
        for (const BusValue& v : *list) {
            GVariant* child = ToVariant(v, item);
            if (!child) {
                g_variant_builder_clear(&builder);
                return nullptr;
            }
            g_variant_builder_add_value(&builder, child);
            // Steps to the next item type in step with the list; the size check keeps it from
            // running past the end.
            item = g_variant_type_next(item);
        }
        return g_variant_builder_end(&builder);
    }
    // Maybe types and lone dict entries are not built here and yield null.
    return nullptr;
}

} // namespace

// Reads a GVariant into a BusValue without taking its reference; a null variant gives an empty
// (monostate) value.
BusValue FromVariant(GVariant* v)
{
    if (!v)
        return {};
    // Booleans are tested before the switch, which has no boolean case and would otherwise send
    // them to the container walk below.
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_BOOLEAN))
        return BusValue(bool(g_variant_get_boolean(v)));
    switch (g_variant_classify(v)) {
    case G_VARIANT_CLASS_BYTE: return BusValue(std::int64_t(g_variant_get_byte(v)));
    case G_VARIANT_CLASS_INT16: return BusValue(std::int64_t(g_variant_get_int16(v)));
    case G_VARIANT_CLASS_UINT16: return BusValue(std::int64_t(g_variant_get_uint16(v)));
    case G_VARIANT_CLASS_INT32: return BusValue(std::int64_t(g_variant_get_int32(v)));
    case G_VARIANT_CLASS_UINT32: return BusValue(std::int64_t(g_variant_get_uint32(v)));
    case G_VARIANT_CLASS_INT64: return BusValue(std::int64_t(g_variant_get_int64(v)));
    // Unsigned 64-bit values above INT64_MAX are capped: 18446744073709551615 reads back as
    // 9223372036854775807.
    case G_VARIANT_CLASS_UINT64:
        return BusValue(std::int64_t(std::min<guint64>(g_variant_get_uint64(v), guint64(INT64_MAX))));
    case G_VARIANT_CLASS_HANDLE: return BusValue(std::int64_t(g_variant_get_handle(v)));
    case G_VARIANT_CLASS_DOUBLE: return BusValue(g_variant_get_double(v));
    // Object paths and signatures come back as plain strings, so their kind is lost until
    // ToVariant refits them to a declared type.
    case G_VARIANT_CLASS_STRING:
    case G_VARIANT_CLASS_OBJECT_PATH:
    case G_VARIANT_CLASS_SIGNATURE: {
        gsize length = 0;
        const gchar* s = g_variant_get_string(v, &length);
        return BusValue(std::string(s, length));
    }
    // Nested variants are unwrapped; the child reference from g_variant_get_variant is released
    // after reading.
    case G_VARIANT_CLASS_VARIANT: {
        GVariant* inner = g_variant_get_variant(v);
        BusValue out = FromVariant(inner);
        g_variant_unref(inner);
        return out;
    }
    case G_VARIANT_CLASS_MAYBE: {
        // A Nothing maybe gives null, which reads as an empty value, so only a present child is
        // unreffed.
        GVariant* inner = g_variant_get_maybe(v);
        BusValue out = FromVariant(inner);
        if (inner)
            g_variant_unref(inner);
        return out;
    }
    default: break;
    }
    const gsize n = g_variant_n_children(v);
    // An array of dict entries becomes a BusDict in wire order. String keys are kept, integer keys
    // become decimal text (key 7 becomes "7"), and keys of any other type become an empty name.
    if (g_variant_type_is_array(g_variant_get_type(v)) &&
        g_variant_type_is_dict_entry(g_variant_type_element(g_variant_get_type(v)))) {
        BusDict dict;
        for (gsize i = 0; i < n; ++i) {
            GVariant* entry = g_variant_get_child_value(v, i);
            GVariant* key = g_variant_get_child_value(entry, 0);
            GVariant* value = g_variant_get_child_value(entry, 1);
            BusValue k = FromVariant(key);
            std::string name = k.String() ? *k.String() : k.Int() ? std::to_string(*k.Int()) : std::string();
            dict.emplace_back(std::move(name), FromVariant(value));
            g_variant_unref(value);
            g_variant_unref(key);
            g_variant_unref(entry);
        }
        return BusValue(std::move(dict));
    }
    // Tuples and all other arrays become a BusList with one element per child.
    BusList list;
    list.reserve(n);
    for (gsize i = 0; i < n; ++i) {
        GVariant* child = g_variant_get_child_value(v, i);
        list.push_back(FromVariant(child));
        g_variant_unref(child);
    }
    return BusValue(std::move(list));
}

// 'v' is tested first, since there the value itself picks the inner type; basic codes come next,
// then containers.
GVariant* ToVariant(const BusValue& value, const GVariantType* type)
{
    if (g_variant_type_equal(type, G_VARIANT_TYPE_VARIANT)) {
        GVariant* inner = Inferred(value);
        return inner ? g_variant_new_variant(inner) : nullptr;
    }
    if (g_variant_type_is_basic(type)) {
        const char code = g_variant_type_peek_string(type)[0];
        // A boolean parameter also takes an integer, which counts as true when non-zero.
        if (code == 'b') {
            if (const bool* b = value.Bool())
                return g_variant_new_boolean(*b);
            if (const std::int64_t* i = value.Int())
                return g_variant_new_boolean(*i != 0);
            return nullptr;
        }
        // Strings must be valid UTF-8. Object paths and signatures must also pass GLib's syntax
        // checks, or the result is null.
        if (code == 's' || code == 'o' || code == 'g') {
            const std::string* s = value.String();
            if (!s || !g_utf8_validate(s->c_str(), gssize(s->size()), nullptr))
                return nullptr;
            if (code == 'o')
                return g_variant_is_object_path(s->c_str()) ? g_variant_new_object_path(s->c_str()) : nullptr;
            if (code == 'g')
                return g_variant_is_signature(s->c_str()) ? g_variant_new_signature(s->c_str()) : nullptr;
            return g_variant_new_string(s->c_str());
        }
        return Number(value, code);
    }
    return Container(value, type);
}

// Counts the null-terminated argument array, where a null array means no arguments. A different
// number of values than declared gives null.
GVariant* ToArgsTuple(const BusList& values, GDBusArgInfo** args)
{
    size_t count = 0;
    while (args && args[count])
        ++count;
    if (values.size() != count)
        return nullptr;
    // No arguments gives the empty tuple directly.
    if (count == 0)
        return g_variant_new_tuple(nullptr, 0);
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_TUPLE);
    for (size_t i = 0; i < count; ++i) {
        // Each argument's declared signature is parsed into a type for this one conversion and
        // freed right after.
        GVariantType* type = g_variant_type_new(args[i]->signature);
        GVariant* v = ToVariant(values[i], type);
        g_variant_type_free(type);
        if (!v) {
            g_variant_builder_clear(&builder);
            return nullptr;
        }
        g_variant_builder_add_value(&builder, v);
    }
    return g_variant_builder_end(&builder);
}

} // namespace platform
