#include "KeyedArchive.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <plist/plist.h>

namespace kit {

namespace {

using Error = KeyedArchive::Error;
using Value = KeyedArchive::Value;
using Dictionary = KeyedArchive::Dictionary;

constexpr const char* archiverName = "NSKeyedArchiver";
constexpr uint64_t archiveVersion = 100000;

struct PlistDeleter {
    void operator()(void* node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// ---- Guarding libplist's reader ---------------------------------------------
//
// libplist builds a tree, copying an object once for every reference to it,
// and parses nesting by recursion. A binary property list is a table of
// objects that refer to each other by index, so a file of a few hundred
// bytes whose arrays all point at the same array expands to billions of
// nodes. This walk over the object table checks the layout and bounds the
// expanded size and the nesting before libplist sees the bytes.

constexpr int maxPlistDepth = 64;

class BinaryPlistCheck {
public:
    BinaryPlistCheck(std::span<const uint8_t> bytes, uint64_t maxNodes)
        : m_bytes(bytes)
        , m_maxNodes(maxNodes)
    {
    }

    Error run()
    {
        static constexpr char magic[] = "bplist00";
        constexpr size_t headerSize = 8;
        constexpr size_t trailerSize = 32;
        if (m_bytes.size() < headerSize + trailerSize + 1 || std::memcmp(m_bytes.data(), magic, headerSize) != 0)
            return Error::NotPropertyList;
        size_t trailer = m_bytes.size() - trailerSize;
        m_offsetSize = m_bytes[trailer + 6];
        m_refSize = m_bytes[trailer + 7];
        uint64_t objectCount = readUnsigned(trailer + 8, 8);
        uint64_t root = readUnsigned(trailer + 16, 8);
        m_tableOffset = readUnsigned(trailer + 24, 8);
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return Error::NotPropertyList;
        if (m_tableOffset < headerSize + 1 || m_tableOffset > trailer)
            return Error::NotPropertyList;
        if (objectCount == 0 || objectCount > (trailer - m_tableOffset) / m_offsetSize || root >= objectCount)
            return Error::NotPropertyList;
        m_state.assign(objectCount, State::Unseen);
        m_expanded.assign(objectCount, 0);
        uint64_t nodes = 0;
        return visit(root, 0, nodes);
    }

private:
    enum class State : uint8_t {
        Unseen,
        Open,
        Done,
    };

    uint64_t readUnsigned(size_t position, size_t width) const
    {
        uint64_t value = 0;
        for (size_t i = 0; i < width; ++i)
            value = (value << 8) | m_bytes[position + i];
        return value;
    }

    std::optional<uint64_t> objectOffset(uint64_t index) const
    {
        uint64_t offset = readUnsigned(m_tableOffset + index * m_offsetSize, m_offsetSize);
        if (offset < 8 || offset >= m_tableOffset)
            return std::nullopt;
        return offset;
    }

    // Whether [position, position + count * width) lies before the offset table.
    bool fits(uint64_t position, uint64_t count, uint64_t width) const
    {
        if (position > m_tableOffset)
            return false;
        return count <= (m_tableOffset - position) / width;
    }

    // The element count of a data, text or container object, and where its
    // elements start.
    bool readCount(uint64_t offset, uint64_t& count, uint64_t& start) const
    {
        uint8_t low = m_bytes[offset] & 0x0F;
        if (low != 0x0F) {
            count = low;
            start = offset + 1;
            return true;
        }
        if (offset + 2 > m_tableOffset)
            return false;
        uint8_t marker = m_bytes[offset + 1];
        if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3)
            return false;
        uint64_t width = uint64_t(1) << (marker & 0x0F);
        if (!fits(offset + 2, 1, width))
            return false;
        count = readUnsigned(offset + 2, width);
        start = offset + 2 + width;
        return true;
    }

    // A dictionary key must be a text without NUL characters: libplist
    // asserts, and so aborts, when it meets a key whose length is not that
    // of its C string.
    bool isKey(uint64_t index) const
    {
        auto offset = objectOffset(index);
        uint64_t count = 0;
        uint64_t start = 0;
        if (!offset || !readCount(*offset, count, start))
            return false;
        switch (m_bytes[*offset] >> 4) {
        case 0x5:
            if (!fits(start, count, 1))
                return false;
            for (uint64_t i = 0; i < count; ++i) {
                if (m_bytes[start + i] == 0)
                    return false;
            }
            return true;
        case 0x6:
            if (!fits(start, count, 2))
                return false;
            for (uint64_t i = 0; i < count; ++i) {
                if (m_bytes[start + 2 * i] == 0 && m_bytes[start + 2 * i + 1] == 0)
                    return false;
            }
            return true;
        default:
            return false;
        }
    }

    Error visit(uint64_t index, int depth, uint64_t& nodes)
    {
        if (m_state[index] == State::Open)
            return Error::NotPropertyList;
        if (m_state[index] == State::Done)
            return add(nodes, m_expanded[index]);
        if (depth > maxPlistDepth)
            return Error::TooDeep;
        auto offset = objectOffset(index);
        if (!offset)
            return Error::NotPropertyList;
        m_state[index] = State::Open;
        uint64_t own = 1;
        Error error = visitObject(*offset, depth, own);
        if (error != Error::None)
            return error;
        m_state[index] = State::Done;
        m_expanded[index] = own;
        return add(nodes, own);
    }

    Error add(uint64_t& nodes, uint64_t more) const
    {
        if (more > m_maxNodes - nodes)
            return Error::TooLarge;
        nodes += more;
        return Error::None;
    }

    Error visitObject(uint64_t offset, int depth, uint64_t& nodes)
    {
        uint8_t marker = m_bytes[offset];
        uint8_t low = marker & 0x0F;
        uint64_t count = 0;
        uint64_t start = 0;
        switch (marker >> 4) {
        case 0x0: // false, true
            return marker == 0x08 || marker == 0x09 ? Error::None : Error::NotPropertyList;
        case 0x1: // integer of 2^n bytes
            return low <= 4 && fits(offset + 1, 1, uint64_t(1) << low) ? Error::None : Error::NotPropertyList;
        case 0x2: // real of 4 or 8 bytes
            return (low == 2 || low == 3) && fits(offset + 1, 1, uint64_t(1) << low) ? Error::None
                                                                                     : Error::NotPropertyList;
        case 0x3: // date
            return marker == 0x33 && fits(offset + 1, 1, 8) ? Error::None : Error::NotPropertyList;
        case 0x4: // data
        case 0x5: // ASCII text
            return readCount(offset, count, start) && fits(start, count, 1) ? Error::None : Error::NotPropertyList;
        case 0x6: // UTF-16 text
            return readCount(offset, count, start) && fits(start, count, 2) ? Error::None : Error::NotPropertyList;
        case 0x8: // UID of 1, 2, 4 or 8 bytes
            return (low == 0 || low == 1 || low == 3 || low == 7) && fits(offset + 1, 1, low + 1)
                ? Error::None
                : Error::NotPropertyList;
        case 0xA: // array
            if (!readCount(offset, count, start) || !fits(start, count, m_refSize))
                return Error::NotPropertyList;
            return visitReferences(start, count, depth, nodes, false);
        case 0xD: // dictionary: all the keys, then all the values
            if (!readCount(offset, count, start) || count > std::numeric_limits<uint64_t>::max() / 2
                || !fits(start, count * 2, m_refSize))
                return Error::NotPropertyList;
            if (Error error = visitReferences(start, count, depth, nodes, true); error != Error::None)
                return error;
            return visitReferences(start + count * m_refSize, count, depth, nodes, false);
        default:
            return Error::NotPropertyList;
        }
    }

    Error visitReferences(uint64_t start, uint64_t count, int depth, uint64_t& nodes, bool keys)
    {
        for (uint64_t i = 0; i < count; ++i) {
            uint64_t child = readUnsigned(start + i * m_refSize, m_refSize);
            if (child >= m_state.size() || (keys && !isKey(child)))
                return Error::NotPropertyList;
            if (Error error = visit(child, depth + 1, nodes); error != Error::None)
                return error;
        }
        return Error::None;
    }

    std::span<const uint8_t> m_bytes;
    uint64_t m_maxNodes;
    uint8_t m_offsetSize { 0 };
    uint8_t m_refSize { 0 };
    uint64_t m_tableOffset { 0 };
    std::vector<State> m_state;
    std::vector<uint64_t> m_expanded;
};

// ---- Decoding the archive ----------------------------------------------------

const char* stringPointer(plist_t node, uint64_t& length)
{
    length = 0;
    if (plist_get_node_type(node) != PLIST_STRING)
        return nullptr;
    return plist_get_string_ptr(node, &length);
}

std::optional<std::string> stringOf(plist_t node)
{
    uint64_t length = 0;
    const char* text = stringPointer(node, length);
    if (!text)
        return std::nullopt;
    return std::string(text, length);
}

bool stringEquals(plist_t node, std::string_view expected)
{
    auto text = stringOf(node);
    return text && *text == expected;
}

enum class ClassKind {
    Dictionary,
    Array,
    String,
};

class ArchiveDecoder {
public:
    ArchiveDecoder(plist_t objects, uint64_t maxValues)
        : m_maxValues(maxValues)
        , m_objects(objects)
        , m_count(plist_array_get_size(objects))
        , m_open(m_count, false)
    {
    }

    Error error() const { return m_error; }

    // How many values decoding would build from a reference. Shared objects
    // are counted once for every reference, which is what decoding costs;
    // each object's count is remembered, so this is quick where decoding
    // would take ages. Cycles and nesting are left to decoding, which also
    // keeps a hard count of its own.
    uint64_t measure(plist_t reference, int depth)
    {
        if (plist_get_node_type(reference) != PLIST_UID)
            return 1;
        uint64_t index = 0;
        plist_get_uid_val(reference, &index);
        if (index == 0 || index >= m_count || depth > KeyedArchive::maxDepth)
            return 1;
        if (m_measured.empty())
            m_measured.assign(m_count, 0);
        if (m_measured[index] == measuring)
            return 1;
        if (m_measured[index] != 0)
            return m_measured[index];
        m_measured[index] = measuring;
        uint64_t total = 1;
        plist_t node = plist_array_get_item(m_objects, static_cast<uint32_t>(index));
        for (const char* name : { "NS.keys", "NS.objects" }) {
            plist_t items = plist_get_node_type(node) == PLIST_DICT ? plist_dict_get_item(node, name) : nullptr;
            if (plist_get_node_type(items) != PLIST_ARRAY)
                continue;
            for (uint32_t i = 0, n = plist_array_get_size(items); i < n; ++i)
                total = std::min(total + measure(plist_array_get_item(items, i), depth + 1), m_maxValues + 1);
        }
        m_measured[index] = total;
        return total;
    }

    std::optional<Value> decodeReference(plist_t node, int depth)
    {
        if (plist_get_node_type(node) != PLIST_UID)
            return fail(Error::BadObject);
        uint64_t index = 0;
        plist_get_uid_val(node, &index);
        if (index >= m_count)
            return fail(Error::BadReference);
        if (index == 0)
            return Value {};
        if (m_open[index])
            return fail(Error::Cycle);
        if (depth > KeyedArchive::maxDepth)
            return fail(Error::TooDeep);
        if (m_decoded >= m_maxValues)
            return fail(Error::TooLarge);
        ++m_decoded;
        m_open[index] = true;
        auto value = decodeObject(plist_array_get_item(m_objects, static_cast<uint32_t>(index)), depth);
        m_open[index] = false;
        return value;
    }

private:
    std::nullopt_t fail(Error error)
    {
        if (m_error == Error::None)
            m_error = error;
        return std::nullopt;
    }

    std::optional<Value> decodeObject(plist_t node, int depth)
    {
        switch (plist_get_node_type(node)) {
        case PLIST_STRING:
            return Value(*stringOf(node));
        case PLIST_BOOLEAN: {
            uint8_t flag = 0;
            plist_get_bool_val(node, &flag);
            return Value(flag != 0);
        }
        case PLIST_UINT: {
            // Binary property lists keep 64-bit signed integers; libplist
            // hands them over as their unsigned bit pattern.
            uint64_t bits = 0;
            plist_get_uint_val(node, &bits);
            int64_t number = 0;
            std::memcpy(&number, &bits, sizeof number);
            return Value(number);
        }
        case PLIST_REAL: {
            double number = 0;
            plist_get_real_val(node, &number);
            return Value(number);
        }
        case PLIST_DICT:
            return decodeInstance(node, depth);
        default:
            return fail(Error::BadObject);
        }
    }

    std::optional<ClassKind> classOf(plist_t instance)
    {
        plist_t reference = plist_dict_get_item(instance, "$class");
        if (plist_get_node_type(reference) != PLIST_UID)
            return fail(Error::BadObject);
        uint64_t index = 0;
        plist_get_uid_val(reference, &index);
        if (index == 0 || index >= m_count)
            return fail(Error::BadReference);
        plist_t description = plist_array_get_item(m_objects, static_cast<uint32_t>(index));
        if (plist_get_node_type(description) != PLIST_DICT)
            return fail(Error::BadObject);
        auto name = stringOf(plist_dict_get_item(description, "$classname"));
        if (!name)
            return fail(Error::BadObject);
        // A class of our own making that descends from one of these still
        // archives like it; "$classes" lists the ancestry.
        std::vector<std::string> lineage { *name };
        if (plist_t classes = plist_dict_get_item(description, "$classes");
            plist_get_node_type(classes) == PLIST_ARRAY) {
            for (uint32_t i = 0, n = plist_array_get_size(classes); i < n; ++i) {
                if (auto ancestor = stringOf(plist_array_get_item(classes, i)))
                    lineage.push_back(std::move(*ancestor));
            }
        }
        for (const auto& className : lineage) {
            if (className == "NSDictionary" || className == "NSMutableDictionary")
                return ClassKind::Dictionary;
            if (className == "NSArray" || className == "NSMutableArray")
                return ClassKind::Array;
            if (className == "NSString" || className == "NSMutableString")
                return ClassKind::String;
        }
        return fail(Error::UnsupportedClass);
    }

    std::optional<Value> decodeInstance(plist_t instance, int depth)
    {
        auto kind = classOf(instance);
        if (!kind)
            return std::nullopt;
        switch (*kind) {
        case ClassKind::String: {
            auto text = stringOf(plist_dict_get_item(instance, "NS.string"));
            if (!text)
                return fail(Error::BadObject);
            return Value(std::move(*text));
        }
        case ClassKind::Array: {
            plist_t items = plist_dict_get_item(instance, "NS.objects");
            if (plist_get_node_type(items) != PLIST_ARRAY)
                return fail(Error::BadObject);
            KeyedArchive::Array array;
            uint32_t count = plist_array_get_size(items);
            array.reserve(count);
            for (uint32_t i = 0; i < count; ++i) {
                auto item = decodeReference(plist_array_get_item(items, i), depth + 1);
                if (!item)
                    return std::nullopt;
                array.push_back(std::move(*item));
            }
            return Value(std::move(array));
        }
        case ClassKind::Dictionary: {
            plist_t keys = plist_dict_get_item(instance, "NS.keys");
            plist_t objects = plist_dict_get_item(instance, "NS.objects");
            if (plist_get_node_type(keys) != PLIST_ARRAY || plist_get_node_type(objects) != PLIST_ARRAY
                || plist_array_get_size(keys) != plist_array_get_size(objects))
                return fail(Error::BadObject);
            Dictionary dictionary;
            for (uint32_t i = 0, count = plist_array_get_size(keys); i < count; ++i) {
                auto key = decodeReference(plist_array_get_item(keys, i), depth + 1);
                if (!key)
                    return std::nullopt;
                if (!key->string())
                    return fail(Error::BadObject);
                auto object = decodeReference(plist_array_get_item(objects, i), depth + 1);
                if (!object)
                    return std::nullopt;
                dictionary.set(*key->string(), std::move(*object));
            }
            return Value(std::move(dictionary));
        }
        }
        return fail(Error::BadObject);
    }

    static constexpr uint64_t measuring = UINT64_MAX;
    uint64_t m_maxValues;
    plist_t m_objects;
    uint32_t m_count;
    std::vector<bool> m_open;
    std::vector<uint64_t> m_measured;
    size_t m_decoded { 0 };
    Error m_error { Error::None };
};

// ---- Encoding ----------------------------------------------------------------

// libplist takes C strings and converts them to UTF-16 when they are not
// ASCII; give it well-formed UTF-8 only.
std::string wellFormedUtf8(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<uint8_t>(text[i]);
        size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
        bool valid = length > 0 && i + length <= text.size();
        uint32_t codePoint = length == 1 ? byte : length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
        for (size_t k = 1; valid && k < length; ++k) {
            auto next = static_cast<uint8_t>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        if (valid) {
            // Overlong forms, surrogates and values past U+10FFFF.
            static constexpr uint32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
            valid = codePoint >= smallest[length] && codePoint <= 0x10FFFF
                && !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
        }
        if (valid) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out.append("\xEF\xBF\xBD");
            ++i;
        }
    }
    return out;
}

class ArchiveEncoder {
public:
    ArchiveEncoder()
        : m_objects(plist_new_array())
    {
        plist_array_append_item(m_objects, plist_new_string("$null"));
    }

    plist_t objects() const { return m_objects; }

    uint64_t encode(const Value& value)
    {
        switch (value.type()) {
        case Value::Type::Null:
            return 0;
        case Value::Type::Boolean:
            return append(plist_new_bool(*value.boolean() ? 1 : 0));
        case Value::Type::Integer: {
            int64_t number = *value.integer();
            uint64_t bits = 0;
            std::memcpy(&bits, &number, sizeof bits);
            return append(plist_new_uint(bits));
        }
        case Value::Type::Real:
            return append(plist_new_real(*value.number()));
        case Value::Type::String:
            return text(*value.string());
        case Value::Type::Array: {
            uint64_t index = reserve();
            plist_t items = plist_new_array();
            for (const auto& item : *value.array())
                plist_array_append_item(items, plist_new_uid(encode(item)));
            plist_t instance = plist_new_dict();
            plist_dict_set_item(instance, "NS.objects", items);
            plist_dict_set_item(instance, "$class", plist_new_uid(classIndex("NSMutableArray", "NSArray")));
            return fill(index, instance);
        }
        case Value::Type::Dictionary: {
            uint64_t index = reserve();
            plist_t keys = plist_new_array();
            plist_t objects = plist_new_array();
            for (const auto& [key, object] : *value.dictionary()) {
                plist_array_append_item(keys, plist_new_uid(text(key)));
                plist_array_append_item(objects, plist_new_uid(encode(object)));
            }
            plist_t instance = plist_new_dict();
            plist_dict_set_item(instance, "NS.keys", keys);
            plist_dict_set_item(instance, "NS.objects", objects);
            plist_dict_set_item(instance, "$class", plist_new_uid(classIndex("NSMutableDictionary", "NSDictionary")));
            return fill(index, instance);
        }
        }
        return 0;
    }

private:
    uint64_t append(plist_t node)
    {
        plist_array_append_item(m_objects, node);
        return plist_array_get_size(m_objects) - 1;
    }

    // Containers take their place before their contents, as the platform's
    // archiver numbers them.
    uint64_t reserve() { return append(plist_new_bool(0)); }

    uint64_t fill(uint64_t index, plist_t node)
    {
        plist_array_set_item(m_objects, node, static_cast<uint32_t>(index));
        return index;
    }

    // Equal texts are stored once.
    uint64_t text(const std::string& value)
    {
        std::string clean = wellFormedUtf8(value);
        if (auto found = m_texts.find(clean); found != m_texts.end())
            return found->second;
        uint64_t index = append(plist_new_string(clean.c_str()));
        m_texts.emplace(std::move(clean), index);
        return index;
    }

    uint64_t classIndex(const char* name, const char* parent)
    {
        if (auto found = m_classes.find(name); found != m_classes.end())
            return found->second;
        plist_t classes = plist_new_array();
        plist_array_append_item(classes, plist_new_string(name));
        plist_array_append_item(classes, plist_new_string(parent));
        plist_array_append_item(classes, plist_new_string("NSObject"));
        plist_t description = plist_new_dict();
        plist_dict_set_item(description, "$classname", plist_new_string(name));
        plist_dict_set_item(description, "$classes", classes);
        uint64_t index = append(description);
        m_classes.emplace(name, index);
        return index;
    }

    plist_t m_objects;
    std::map<std::string, uint64_t> m_texts;
    std::map<std::string, uint64_t> m_classes;
};

}

// ---- Values ------------------------------------------------------------------

KeyedArchive::Dictionary::Dictionary(std::initializer_list<Entry> entries)
{
    for (const auto& [key, value] : entries)
        set(key, value);
}

void KeyedArchive::Dictionary::set(std::string key, Value value)
{
    for (auto& entry : m_entries) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    m_entries.emplace_back(std::move(key), std::move(value));
}

const KeyedArchive::Value* KeyedArchive::Dictionary::find(std::string_view key) const
{
    for (const auto& entry : m_entries) {
        if (entry.first == key)
            return &entry.second;
    }
    return nullptr;
}

bool KeyedArchive::Dictionary::operator==(const Dictionary& other) const
{
    if (size() != other.size())
        return false;
    return std::all_of(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
        const Value* theirs = other.find(entry.first);
        return theirs && *theirs == entry.second;
    });
}

std::optional<bool> KeyedArchive::Value::boolean() const
{
    if (auto* flag = std::get_if<bool>(&m_data))
        return *flag;
    return std::nullopt;
}

std::optional<int64_t> KeyedArchive::Value::integer() const
{
    if (auto* number = std::get_if<int64_t>(&m_data))
        return *number;
    return std::nullopt;
}

std::optional<double> KeyedArchive::Value::number() const
{
    if (auto* real = std::get_if<double>(&m_data))
        return *real;
    if (auto* number = std::get_if<int64_t>(&m_data))
        return static_cast<double>(*number);
    return std::nullopt;
}

// ---- Archive -----------------------------------------------------------------

std::vector<uint8_t> KeyedArchive::encode(const Dictionary& top)
{
    ArchiveEncoder encoder;
    PlistPtr objects(encoder.objects());
    PlistPtr topReferences(plist_new_dict());
    for (const auto& [key, value] : top)
        plist_dict_set_item(topReferences.get(), wellFormedUtf8(key).c_str(), plist_new_uid(encoder.encode(value)));

    PlistPtr root(plist_new_dict());
    plist_dict_set_item(root.get(), "$version", plist_new_uint(archiveVersion));
    plist_dict_set_item(root.get(), "$archiver", plist_new_string(archiverName));
    plist_dict_set_item(root.get(), "$top", topReferences.release());
    plist_dict_set_item(root.get(), "$objects", objects.release());

    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    std::vector<uint8_t> out;
    if (bytes) {
        out.assign(bytes, bytes + length);
        plist_to_bin_free(bytes);
    }
    return out;
}

KeyedArchive::Decoded KeyedArchive::decode(std::span<const uint8_t> bytes)
{
    auto failure = [](Error error) { return Decoded { {}, error }; };
    if (bytes.empty())
        return failure(Error::Empty);
    if (bytes.size() > maxInputSize)
        return failure(Error::TooLarge);
    // Every reference takes at least a byte, so an archive without shared
    // containers expands to fewer nodes than it has bytes.
    uint64_t maxExpansion = std::min<uint64_t>(maxDecodedValues, 4 * bytes.size() + 1024);
    if (Error error = BinaryPlistCheck(bytes, maxExpansion).run(); error != Error::None)
        return failure(error);

    plist_t parsed = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &parsed);
    PlistPtr root(parsed);
    if (!root)
        return failure(Error::NotPropertyList);

    if (plist_get_node_type(root.get()) != PLIST_DICT)
        return failure(Error::NotKeyedArchive);
    plist_t version = plist_dict_get_item(root.get(), "$version");
    plist_t top = plist_dict_get_item(root.get(), "$top");
    plist_t objects = plist_dict_get_item(root.get(), "$objects");
    uint64_t versionNumber = 0;
    if (plist_get_node_type(version) == PLIST_UINT)
        plist_get_uint_val(version, &versionNumber);
    if (!stringEquals(plist_dict_get_item(root.get(), "$archiver"), archiverName) || versionNumber != archiveVersion
        || plist_get_node_type(top) != PLIST_DICT || plist_get_node_type(objects) != PLIST_ARRAY
        || plist_array_get_size(objects) == 0 || !stringEquals(plist_array_get_item(objects, 0), "$null"))
        return failure(Error::NotKeyedArchive);

    std::vector<std::pair<std::string, plist_t>> references;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(top, &iterator);
    std::unique_ptr<void, decltype(&std::free)> iteratorOwner(iterator, &std::free);
    while (true) {
        char* key = nullptr;
        plist_t reference = nullptr;
        plist_dict_next_item(top, iterator, &key, &reference);
        if (!key)
            break;
        references.emplace_back(key, reference);
        std::free(key);
    }

    ArchiveDecoder decoder(objects, maxExpansion);
    uint64_t values = 0;
    for (const auto& [name, reference] : references)
        values += decoder.measure(reference, 1);
    if (values > maxExpansion)
        return failure(Error::TooLarge);

    Decoded decoded;
    for (const auto& [name, reference] : references) {
        auto value = decoder.decodeReference(reference, 1);
        if (!value)
            return failure(decoder.error());
        decoded.top.set(name, std::move(*value));
    }
    return decoded;
}

const char* KeyedArchive::describe(Error error)
{
    switch (error) {
    case Error::None:
        return "no error";
    case Error::Empty:
        return "empty";
    case Error::TooLarge:
        return "too large";
    case Error::NotPropertyList:
        return "not a binary property list";
    case Error::NotKeyedArchive:
        return "not a keyed archive";
    case Error::BadObject:
        return "an archived object has the wrong form";
    case Error::UnsupportedClass:
        return "an archived object is of an unsupported class";
    case Error::BadReference:
        return "a reference points outside the archive";
    case Error::Cycle:
        return "an archived object contains itself";
    case Error::TooDeep:
        return "nested too deeply";
    }
    return "unknown error";
}

}
