#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kit {

// Keyed archives in the binary property-list form that the phone platform's
// keyed archiver writes by default, so that files travel both ways:
//   { "$archiver": "NSKeyedArchiver", "$version": 100000,
//     "$top": { key: UID, ... }, "$objects": [ "$null", ... ] }
// Dictionaries and arrays are objects of class NSMutableDictionary and
// NSMutableArray; texts, numbers and booleans sit inline in "$objects".
//
// Decoding is total: whatever the bytes, it returns either the top-level
// objects or an error, and it bounds size, nesting and expansion.
class KeyedArchive {
public:
    class Value;
    using Array = std::vector<Value>;

    // Text-keyed entries, kept in insertion order; keys are unique. Equality
    // ignores the order, as the platform's dictionaries do.
    class Dictionary {
    public:
        using Entry = std::pair<std::string, Value>;

        Dictionary() = default;
        Dictionary(std::initializer_list<Entry> entries);

        // Adds the entry, or replaces the value of an existing key.
        void set(std::string key, Value value);
        const Value* find(std::string_view key) const;
        bool contains(std::string_view key) const { return find(key) != nullptr; }

        size_t size() const { return m_entries.size(); }
        bool empty() const { return m_entries.empty(); }
        auto begin() const { return m_entries.begin(); }
        auto end() const { return m_entries.end(); }

        bool operator==(const Dictionary& other) const;

    private:
        std::vector<Entry> m_entries;
    };

    class Value {
    public:
        enum class Type {
            Null,
            Boolean,
            Integer,
            Real,
            String,
            Array,
            Dictionary,
        };

        Value() = default;
        Value(bool value)
            : m_data(value)
        {
        }
        Value(int value)
            : m_data(static_cast<int64_t>(value))
        {
        }
        Value(int64_t value)
            : m_data(value)
        {
        }
        Value(double value)
            : m_data(value)
        {
        }
        Value(std::string value)
            : m_data(std::move(value))
        {
        }
        Value(const char* value)
            : m_data(std::string(value))
        {
        }
        Value(Array value)
            : m_data(std::move(value))
        {
        }
        Value(Dictionary value)
            : m_data(std::move(value))
        {
        }

        Type type() const { return static_cast<Type>(m_data.index()); }
        bool isNull() const { return type() == Type::Null; }

        // Each returns nothing when the value is of another type.
        std::optional<bool> boolean() const;
        std::optional<int64_t> integer() const;
        // A real, or an integer as a real.
        std::optional<double> number() const;
        const std::string* string() const { return std::get_if<std::string>(&m_data); }
        const Array* array() const { return std::get_if<Array>(&m_data); }
        const Dictionary* dictionary() const { return std::get_if<Dictionary>(&m_data); }

        bool operator==(const Value& other) const { return m_data == other.m_data; }

    private:
        // The order follows Type.
        std::variant<std::monostate, bool, int64_t, double, std::string, Array, Dictionary> m_data;
    };

    enum class Error {
        None,
        Empty,
        // Over maxInputSize, or more objects than the decoder will build.
        TooLarge,
        NotPropertyList,
        // A property list without the keyed archiver's top-level layout.
        NotKeyedArchive,
        // An object of the wrong shape: a key that is not a text, a
        // dictionary without class, arrays of keys and values that differ...
        BadObject,
        UnsupportedClass,
        // A UID outside "$objects".
        BadReference,
        // An object that contains itself.
        Cycle,
        TooDeep,
    };

    struct Decoded {
        // The "$top" objects by key; empty unless error is None.
        Dictionary top;
        Error error { Error::None };

        explicit operator bool() const { return error == Error::None; }
    };

    static constexpr size_t maxInputSize = 1024 * 1024;
    // Nesting of archived objects (a dictionary in an array in ...).
    static constexpr int maxDepth = 200;
    // Shared objects decode to copies, so a small file could ask for a huge
    // graph by referring to the same object from many places. What a file
    // may expand to is bounded by this and by four times its size (plus a
    // little): more than any archive without shared containers needs.
    static constexpr size_t maxDecodedValues = 1 << 20;

    // Texts are written up to their first NUL character; invalid UTF-8 is
    // replaced by U+FFFD. Graphs nested deeper than maxDepth are written but
    // do not decode.
    static std::vector<uint8_t> encode(const Dictionary& top);
    static Decoded decode(std::span<const uint8_t> bytes);

    static const char* describe(Error error);
};

}
