/*
 * Fixes how JSON values, arrays and server answers read and build documents. Reads give text
 * together with a type, and the type is what tells apart cases whose text is the same, such as
 * null, false and an absent key. A value needs a node, from parse or reset, before anything can be
 * set or appended. Children are copied in and out, so no two values share state.
 */
#include "net/json_array.h"
#include "net/json_value.h"
#include "net/server_answer.h"

#include <gtest/gtest.h>

namespace {

using net::JsonArray;
using net::JsonType;
using net::JsonValue;
using net::ServerAnswer;

// One document with a member "v", the text it must read as, and the type reported beside it.
struct ReadCase {
    const char* json;
    const char* text;
    JsonType type;
};

TEST(JsonValue, EveryReadIsText) {
    // Integers get the smallest fitting type of those shown: 2147483648 is one past the 32-bit
    // maximum and becomes Int64, and 18446744073709551615 fits only UInt64. Floats are written
    // with 12 significant digits, so 3.14159265358979 reads as 3.14159265359. False reads as an
    // empty text, not as "false". The last case has no "v" and gives Invalid.
    const ReadCase cases[] = {
        {R"({"v":0})", "0", JsonType::Int32},
        {R"({"v":"0"})", "0", JsonType::String},
        {R"({"v":-7})", "-7", JsonType::Int32},
        {R"({"v":2147483648})", "2147483648", JsonType::Int64},
        {R"({"v":-9223372036854775808})", "-9223372036854775808", JsonType::Int64},
        {R"({"v":18446744073709551615})", "18446744073709551615", JsonType::UInt64},
        {R"({"v":true})", "true", JsonType::Boolean},
        {R"({"v":false})", "", JsonType::Boolean},
        {R"({"v":null})", "", JsonType::Null},
        {R"({"v":0.1})", "0.1", JsonType::Float},
        {R"({"v":2.5e3})", "2500", JsonType::Float},
        {R"({"v":1e20})", "100000000000000000000", JsonType::Float},
        {R"({"v":3.14159265358979})", "3.14159265359", JsonType::Float},
        {R"({"v":{"b":1,"a":[1,"x"]}})", R"({"b":1,"a":[1,"x"]})", JsonType::Object},
        {R"({"v":[]})", "[]", JsonType::Array},
        {R"({"v":"中文\n"})", "中文\n", JsonType::String},
        {R"({"w":1})", "", JsonType::Invalid},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.json);
        JsonValue value;
        ASSERT_TRUE(value.parse(c.json));
        JsonType type = JsonType::Null;
        EXPECT_EQ(value.get("v", type), c.text);
        EXPECT_EQ(type, c.type);
    }
}

TEST(JsonValue, WithoutAValidNodeEverythingIsEmpty) {
    JsonValue value;
    EXPECT_TRUE(value.isEmpty());
    EXPECT_EQ(value.toText(), "");
    for (const char* bad : {"", "{", "<html>", "{\"a\":1}x", "\"\xff\""}) {
        SCOPED_TRACE(bad);
        // Gives the value a node first, so the checks below show that a failed parse drops it and
        // does not leave the old content behind.
        value.reset();
        EXPECT_FALSE(value.parse(bad));
        EXPECT_TRUE(value.isEmpty());
        EXPECT_EQ(value.toText(), "");
        JsonType type = JsonType::Null;
        EXPECT_EQ(value.get("a", type), "");
        EXPECT_EQ(type, JsonType::Invalid);
        EXPECT_FALSE(value.set("a", "b"));
    }
}

TEST(JsonValue, RefusesDocumentsNestedTooDeep) {
    JsonValue value;
    // The depth is limited because a parser that recurses for each level could run out of stack.
    // 200 levels must still pass, and brackets inside a string do not count as nesting.
    EXPECT_FALSE(value.parse(std::string(100000, '[') + std::string(100000, ']')));
    EXPECT_TRUE(value.parse(std::string(200, '[') + std::string(200, ']')));
    EXPECT_TRUE(value.parse(R"({"text":")" + std::string(1000, '[') + R"("})"));
}

TEST(JsonValue, SetKeepsInsertionOrderAndTypes) {
    JsonValue value;
    value.reset();
    EXPECT_TRUE(value.set("rand", "42"));
    // Full-width digits count as digits, and reading stops at the first character that is none:
    // "０１２abc" gives 12.
    EXPECT_TRUE(value.set("n", "０１２abc", JsonType::Int32));
    EXPECT_TRUE(value.set("big", "-99999999999", JsonType::Int64));
    // A negative text for an unsigned type becomes 0 and does not wrap around.
    EXPECT_TRUE(value.set("u", "-5", JsonType::UInt32));
    EXPECT_TRUE(value.set("f", "2.50x", JsonType::Float));
    // For a Boolean, "x" gives true and the empty text false. For Null the text is ignored.
    EXPECT_TRUE(value.set("yes", "x", JsonType::Boolean));
    EXPECT_TRUE(value.set("no", "", JsonType::Boolean));
    EXPECT_TRUE(value.set("nothing", "x", JsonType::Null));
    // Object and unknown types cannot be set from a text. The call is refused and the key is not
    // added, as the serialised text below shows.
    EXPECT_FALSE(value.set("bad", "x", JsonType::Object));
    EXPECT_FALSE(value.set("bad", "x", static_cast<JsonType>(42)));
    EXPECT_TRUE(value.set("rand", "43")); // replaces in place
    EXPECT_EQ(
        value.toText(),
        R"({"rand":"43","n":12,"big":-99999999999,"u":0,"f":2.5,"yes":true,"no":false,"nothing":null})");
    // Eight keys: the second "rand" replaced the first one and kept its place at the front.
    EXPECT_EQ(value.size(), 8u);
}

TEST(JsonValue, GetChildAttachesACopyOnlyWhenTheKindFits) {
    JsonValue answer;
    ASSERT_TRUE(answer.parse(R"({"obj":{"k":"v"},"list":["a",2,false],"text":"t"})"));

    JsonValue child;
    ASSERT_TRUE(child.parse(R"({"kept":1})"));
    // A wrong kind or an absent key returns false and leaves the target as it was, so the child
    // still holds its earlier content afterwards.
    EXPECT_FALSE(answer.getChild("list", child));
    EXPECT_FALSE(answer.getChild("text", child));
    EXPECT_FALSE(answer.getChild("absent", child));
    EXPECT_EQ(child.toText(), R"({"kept":1})");
    EXPECT_TRUE(answer.getChild("obj", child));
    EXPECT_EQ(child.get("k"), "v");

    JsonArray list;
    EXPECT_FALSE(answer.getChild("obj", list));
    EXPECT_TRUE(answer.getChild("list", list));
    JsonType type = JsonType::Null;
    // Positions count from 1: in ["a",2,false] position 2 is the number 2. Both 0 and 4 lie
    // outside and read as empty with no error.
    EXPECT_EQ(list.getAt(2, type), "2");
    EXPECT_EQ(type, JsonType::Int32);
    EXPECT_EQ(list.getAt(4, type), "");
    EXPECT_EQ(type, JsonType::Invalid);
    EXPECT_EQ(list.getAt(0), "");

    // The child owns its copy: changing it leaves the answer alone.
    child.set("k", "changed");
    EXPECT_EQ(answer.get("obj"), R"({"k":"v"})");
    // getChildAt counts the members of an object from 1 too; the second one here is "list".
    EXPECT_TRUE(answer.getChildAt(2, list));
    EXPECT_FALSE(answer.getChildAt(4, list));
}

TEST(JsonValue, MembersAndElementsInOrder) {
    JsonValue value;
    ASSERT_TRUE(value.parse(R"({"z":1,"a":"x","m":[true]})"));
    std::vector<std::string> keys;
    std::vector<std::string> texts;
    std::vector<JsonType> types;
    // Returns the number of members and fills the three lists in step, in the order of the
    // document and not sorted by key.
    EXPECT_EQ(value.members(keys, texts, types), 3);
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m"}));
    EXPECT_EQ(texts, (std::vector<std::string>{"1", "x", "[true]"}));
    EXPECT_EQ(types, (std::vector<JsonType>{JsonType::Int32, JsonType::String, JsonType::Array}));

    std::string key;
    JsonType type = JsonType::Null;
    // On an object, getAt also hands back the key found at that position.
    EXPECT_EQ(value.getAt(2, type, key), "x");
    EXPECT_EQ(key, "a");

    JsonArray list;
    // -1 means there is no node of the right kind, which keeps it apart from an empty array's
    // count.
    EXPECT_EQ(list.elements(texts, types), -1);
    ASSERT_TRUE(list.parse(R"(["a",1.5,null])"));
    EXPECT_EQ(list.elements(texts, types), 3);
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "1.5", ""}));

    JsonValue onArray;
    ASSERT_TRUE(onArray.parse("[1,2]"));
    EXPECT_EQ(onArray.members(keys, texts, types), -1);
    // An array's elements cannot be reached by using their index as a key.
    EXPECT_EQ(onArray.get("0"), "");
}

TEST(JsonArray, BuildsTheParameterList) {
    JsonArray list;
    // Without reset or parse there is no array to append to, so the call is refused.
    EXPECT_FALSE(list.append("no node yet"));
    list.reset();
    EXPECT_TRUE(list.append("中"));
    EXPECT_TRUE(list.append("7", JsonType::Int32));
    JsonValue inner;
    inner.reset();
    inner.set("k", "v");
    EXPECT_TRUE(list.appendChild(inner));
    // A value without a node cannot become an element; the list stays at three entries, as the
    // text below shows.
    EXPECT_FALSE(list.appendChild(JsonValue()));

    JsonValue request;
    request.reset();
    EXPECT_TRUE(request.setChild("param", list));
    EXPECT_EQ(request.toText(), R"({"param":["中",7,{"k":"v"}]})");
}

TEST(JsonValue, CopiesAreDeep) {
    ServerAnswer original;
    ASSERT_TRUE(original.parse(R"({"errcode":"0","msg":"a"})"));
    ServerAnswer copy = original;
    copy.set("msg", "b");
    EXPECT_EQ(original.message(), "a");
    EXPECT_EQ(copy.message(), "b");
    // Assignment copies as well: clearing the original afterwards must not empty the copy.
    copy = original;
    original.clear();
    EXPECT_EQ(copy.message(), "a");
    EXPECT_TRUE(original.isEmpty());
}

TEST(JsonValue, SerialisesTextsThatAreNotUtf8WithoutFailing) {
    JsonValue value;
    value.reset();
    // Neither byte is valid UTF-8. Each becomes the replacement character U+FFFD, EF BF BD in
    // UTF-8, so two bad bytes give two of them.
    value.set("bad", std::string("\xff\xfe", 2));
    EXPECT_EQ(value.toText(), "{\"bad\":\"\xEF\xBF\xBD\xEF\xBF\xBD\"}");
}

TEST(ServerAnswer, ReadsErrcodeAndMessage) {
    struct Case {
        const char* json;
        bool ok;
        const char* code;
    };
    // Success means the code reads as the number zero, so "00" passes although its text is not
    // "0". A missing code, "abc" and false are failures and do not pass as zero.
    const Case cases[] = {
        {R"({"errcode":0,"msg":"好"})", true, "0"}, {R"({"errcode":"0"})", true, "0"},
        {R"({"errcode":"00"})", true, "00"},        {R"({"errcode":5,"msg":"X"})", false, "5"},
        {R"({"errcode":"-1"})", false, "-1"},       {R"({"msg":"none"})", false, ""},
        {R"({"errcode":"abc"})", false, "abc"},     {R"({"errcode":false})", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        ServerAnswer answer;
        ASSERT_TRUE(answer.parse(c.json));
        EXPECT_EQ(answer.isOk(), c.ok);
        EXPECT_EQ(answer.errorCode(), c.code);
    }
    ServerAnswer answer;
    ASSERT_TRUE(answer.parse(R"({"errcode":5,"msg":"X"})"));
    EXPECT_EQ(answer.message(), "X");
}

} // namespace
