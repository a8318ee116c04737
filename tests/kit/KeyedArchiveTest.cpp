#include "kit/KeyedArchive.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <plist/plist.h>
#include <string>
#include <vector>

namespace {

using kit::KeyedArchive;
using Array = KeyedArchive::Array;
using Dictionary = KeyedArchive::Dictionary;
using Error = KeyedArchive::Error;
using Value = KeyedArchive::Value;

std::vector<uint8_t> fixture(const std::string& name)
{
    std::ifstream in(std::string(QUILLIX_SOURCE_DIR) + "/tests/fixtures/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

Value decodedRoot(const std::vector<uint8_t>& bytes)
{
    auto decoded = KeyedArchive::decode(bytes);
    EXPECT_EQ(decoded.error, Error::None) << KeyedArchive::describe(decoded.error);
    const Value* root = decoded.top.find("root");
    return root ? *root : Value {};
}

// Owns a parsed property list for looking at what the encoder wrote.
struct Plist {
    explicit Plist(const std::vector<uint8_t>& bytes)
    {
        plist_from_bin(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &node);
    }
    ~Plist() { plist_free(node); }
    plist_t node { nullptr };
};

std::string text(plist_t node)
{
    uint64_t length = 0;
    const char* value = plist_get_node_type(node) == PLIST_STRING ? plist_get_string_ptr(node, &length) : nullptr;
    return value ? std::string(value, length) : "<not a text>";
}

plist_t object(plist_t objects, plist_t uid)
{
    EXPECT_EQ(plist_get_node_type(uid), PLIST_UID);
    uint64_t index = 0;
    plist_get_uid_val(uid, &index);
    return plist_array_get_item(objects, static_cast<uint32_t>(index));
}

TEST(KeyedArchive, RoundTripsEveryKindOfValue)
{
    Dictionary top {
        { "root",
            Dictionary {
                { "texts", Array { "", "plain", "h\xC3\xA9llo \xF0\x9F\x98\x80", "$null" } },
                { "integers", Array { 0, -1, INT64_MIN, INT64_MAX, 100000 } },
                { "reals", Array { 0.0, -2.5, static_cast<double>(60.000004f), 1e300 } },
                { "flags", Array { true, false } },
                { "nothing", Value {} },
                { "empty", Dictionary {} },
                { "nested", Dictionary { { "list", Array { Array {}, Dictionary { { "k", "v" } } } } } },
            } },
        { "second", 7 },
    };
    auto decoded = KeyedArchive::decode(KeyedArchive::encode(top));
    ASSERT_EQ(decoded.error, Error::None) << KeyedArchive::describe(decoded.error);
    EXPECT_EQ(decoded.top, top);
}

TEST(KeyedArchive, WritesTheLayoutOfThePlatformsArchiver)
{
    auto bytes = KeyedArchive::encode({ { "data", Dictionary { { "name", Array { "name", 1.5 } } } } });
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "bplist00");

    Plist plist(bytes);
    ASSERT_EQ(plist_get_node_type(plist.node), PLIST_DICT);
    EXPECT_EQ(text(plist_dict_get_item(plist.node, "$archiver")), "NSKeyedArchiver");
    uint64_t version = 0;
    plist_get_uint_val(plist_dict_get_item(plist.node, "$version"), &version);
    EXPECT_EQ(version, 100000u);
    plist_t objects = plist_dict_get_item(plist.node, "$objects");
    EXPECT_EQ(text(plist_array_get_item(objects, 0)), "$null");
    plist_t top = plist_dict_get_item(plist.node, "$top");
    EXPECT_EQ(plist_dict_get_size(top), 1u);

    auto expectClass = [&](plist_t instance, const std::vector<std::string>& lineage) {
        plist_t description = object(objects, plist_dict_get_item(instance, "$class"));
        EXPECT_EQ(text(plist_dict_get_item(description, "$classname")), lineage.front());
        plist_t classes = plist_dict_get_item(description, "$classes");
        ASSERT_EQ(plist_array_get_size(classes), lineage.size());
        for (uint32_t i = 0; i < lineage.size(); ++i)
            EXPECT_EQ(text(plist_array_get_item(classes, i)), lineage[i]);
    };

    plist_t data = object(objects, plist_dict_get_item(top, "data"));
    expectClass(data, { "NSMutableDictionary", "NSDictionary", "NSObject" });
    plist_t keys = plist_dict_get_item(data, "NS.keys");
    ASSERT_EQ(plist_array_get_size(keys), 1u);
    plist_t key = object(objects, plist_array_get_item(keys, 0));
    EXPECT_EQ(text(key), "name");

    plist_t array = object(objects, plist_array_get_item(plist_dict_get_item(data, "NS.objects"), 0));
    expectClass(array, { "NSMutableArray", "NSArray", "NSObject" });
    plist_t items = plist_dict_get_item(array, "NS.objects");
    ASSERT_EQ(plist_array_get_size(items), 2u);
    // Equal texts are one object, as the platform's archiver stores them.
    EXPECT_EQ(object(objects, plist_array_get_item(items, 0)), key);
    plist_t number = object(objects, plist_array_get_item(items, 1));
    ASSERT_EQ(plist_get_node_type(number), PLIST_REAL);
    double real = 0;
    plist_get_real_val(number, &real);
    EXPECT_EQ(real, 1.5);
}

TEST(KeyedArchive, ReadsAnArchiveMadeByAnotherEncoder)
{
    // Made by tests/fixtures/make_fixtures.py with Python's plistlib.
    Value expected = Dictionary {
        { "items",
            Array { -7, int64_t(1) << 40, true, false, 2.5, static_cast<double>(0.1f), "",
                "h\xC3\xA9llo \xF0\x9F\x98\x80", Value {}, "mutable" } },
        { "nested", Dictionary { { "inner", Dictionary { { "deep", "yes" } } } } },
        // Both refer to one archived array; each gets its own copy.
        { "first", Array { 1, 2 } },
        { "second", Array { 1, 2 } },
    };
    auto decoded = KeyedArchive::decode(fixture("general.bin"));
    ASSERT_EQ(decoded.error, Error::None) << KeyedArchive::describe(decoded.error);
    EXPECT_EQ(decoded.top, (Dictionary { { "root", expected }, { "count", 3 } }));
}

TEST(KeyedArchive, RefusesDamagedAndHostileFiles)
{
    struct Case {
        const char* file;
        Error error;
    };
    const Case cases[] = {
        { "not_keyed_archive.bin", Error::NotKeyedArchive },
        { "wrong_archiver.bin", Error::NotKeyedArchive },
        { "wrong_version.bin", Error::NotKeyedArchive },
        { "objects_not_array.bin", Error::NotKeyedArchive },
        { "xml_archive.plist", Error::NotPropertyList },
        { "key_with_nul.bin", Error::NotPropertyList },
        { "cyclic.bin", Error::Cycle },
        { "dangling_uid.bin", Error::BadReference },
        { "unsupported_class.bin", Error::UnsupportedClass },
        { "key_not_text.bin", Error::BadObject },
        { "keys_and_objects_differ.bin", Error::BadObject },
        { "too_deep.bin", Error::TooDeep },
        // A few hundred bytes that would expand to 2^40 values.
        { "doubling_archive.bin", Error::TooLarge },
        { "doubling_plist.bin", Error::TooLarge },
        // 2^18 values: many more than a file of this size can hold unshared.
        { "doubling_archive_moderate.bin", Error::TooLarge },
        { "doubling_plist_moderate.bin", Error::TooLarge },
    };
    for (const auto& c : cases) {
        auto decoded = KeyedArchive::decode(fixture(c.file));
        EXPECT_EQ(decoded.error, c.error) << c.file << ": " << KeyedArchive::describe(decoded.error);
        EXPECT_TRUE(decoded.top.empty()) << c.file;
    }
}

TEST(KeyedArchive, NestingUpToTheLimitDecodes)
{
    Value value = decodedRoot(fixture("deep_enough.bin"));
    int depth = 0;
    while (const Array* array = value.array()) {
        ASSERT_EQ(array->size(), 1u);
        Value inner = array->front();
        value = inner;
        ++depth;
    }
    EXPECT_EQ(depth, 150);
    EXPECT_EQ(value, Value("bottom"));
}

std::vector<uint8_t> bytesOf(std::string_view text) { return { text.begin(), text.end() }; }

// A property list whose trailer is given field by field; one object, "true".
std::vector<uint8_t> plistWithTrailer(
    uint8_t offsetSize, uint8_t refSize, uint64_t count, uint64_t root, uint64_t tableOffset)
{
    std::vector<uint8_t> bytes = bytesOf("bplist00");
    bytes.push_back(0x09);
    bytes.push_back(0x08);
    std::vector<uint8_t> trailer(32, 0);
    trailer[6] = offsetSize;
    trailer[7] = refSize;
    for (int i = 0; i < 8; ++i) {
        trailer[8 + i] = static_cast<uint8_t>(count >> (56 - 8 * i));
        trailer[16 + i] = static_cast<uint8_t>(root >> (56 - 8 * i));
        trailer[24 + i] = static_cast<uint8_t>(tableOffset >> (56 - 8 * i));
    }
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
    return bytes;
}

TEST(KeyedArchive, RefusesBytesThatAreNoPropertyList)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        Error error;
    };
    std::vector<uint8_t> huge = fixture("phone_data.bin");
    huge.resize(KeyedArchive::maxInputSize + 1, 0);
    const Case cases[] = {
        { "no bytes", {}, Error::Empty },
        { "over the size limit", huge, Error::TooLarge },
        { "text", bytesOf("previousScore speed 60 attention 80"), Error::NotPropertyList },
        { "magic alone", bytesOf("bplist00"), Error::NotPropertyList },
        { "zeros", std::vector<uint8_t>(64, 0), Error::NotPropertyList },
        // The one object at offset 8, its offset in a 1-byte table at 9.
        { "a true that is no archive", plistWithTrailer(1, 1, 1, 0, 9), Error::NotKeyedArchive },
        { "offset size 0", plistWithTrailer(0, 1, 1, 0, 9), Error::NotPropertyList },
        { "reference size 9", plistWithTrailer(1, 9, 1, 0, 9), Error::NotPropertyList },
        { "no objects", plistWithTrailer(1, 1, 0, 0, 9), Error::NotPropertyList },
        { "root past the objects", plistWithTrailer(1, 1, 1, 1, 9), Error::NotPropertyList },
        { "more objects than the table holds", plistWithTrailer(1, 1, UINT64_MAX / 2, 0, 9), Error::NotPropertyList },
        { "table inside the header", plistWithTrailer(1, 1, 1, 0, 3), Error::NotPropertyList },
        { "table past the end", plistWithTrailer(1, 1, 1, 0, UINT64_MAX), Error::NotPropertyList },
        { "offset pointing at the table", plistWithTrailer(1, 1, 1, 0, 8), Error::NotPropertyList },
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyedArchive::decode(c.bytes).error, c.error) << c.name;
}

TEST(KeyedArchive, EveryTruncationOrDamagedByteFailsCleanly)
{
    // Run under the sanitizers too: none of these may read out of bounds.
    for (const char* name : { "phone_data.bin", "general.bin" }) {
        const std::vector<uint8_t> whole = fixture(name);
        for (size_t length = 0; length < whole.size(); ++length) {
            std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
            EXPECT_NE(KeyedArchive::decode(cut).error, Error::None) << name << " cut to " << length;
        }
        for (size_t at = 0; at < whole.size(); ++at) {
            for (uint8_t replacement : { uint8_t(0x00), uint8_t(0xFF), uint8_t(whole[at] ^ 0x10) }) {
                std::vector<uint8_t> damaged = whole;
                damaged[at] = replacement;
                auto decoded = KeyedArchive::decode(damaged);
                if (decoded.error != Error::None) {
                    EXPECT_TRUE(decoded.top.empty());
                }
            }
        }
    }
}

TEST(KeyedArchive, DictionaryEqualityIgnoresOrderAndSetReplaces)
{
    Dictionary a { { "x", 1 }, { "y", 2 } };
    Dictionary b { { "y", 2 }, { "x", 1 } };
    EXPECT_EQ(a, b);
    b.set("x", 3);
    EXPECT_EQ(b.size(), 2u);
    EXPECT_NE(a, b);
    EXPECT_EQ(*b.find("x"), Value(3));
}

TEST(KeyedArchive, TextsAreWrittenAsWellFormedUtf8)
{
    struct Case {
        std::string written;
        std::string read;
    };
    const Case cases[] = {
        { std::string("cut\0here", 8), "cut" }, { "\xFF", "\xEF\xBF\xBD" }, { "a\xC3", "a\xEF\xBF\xBD" },
        { "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" }, // a lone surrogate
        { "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD" }, // an overlong "/"
    };
    for (const auto& c : cases) {
        Value root = decodedRoot(KeyedArchive::encode({ { "root", Dictionary { { c.written, c.written } } } }));
        ASSERT_TRUE(root.dictionary());
        ASSERT_EQ(root.dictionary()->size(), 1u);
        EXPECT_EQ(root.dictionary()->begin()->first, c.read);
        EXPECT_EQ(root.dictionary()->begin()->second, Value(c.read));
    }
}

}
