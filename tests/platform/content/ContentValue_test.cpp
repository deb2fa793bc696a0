#include "platform/content/ContentValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::ContentValue;

// What codecs rely on: lookups that miss give null (never a crash), members walk with their
// names, and a value keeps its document alive on its own.
TEST(ContentValueTest, LookupsWalksAndLifetime) {
    ContentValue member;
    {
        ContentValue doc = ContentValue::parse(R"({ "b": [1, 2.5, "x"], "a": { "n": -3 }, "t": true })");
        member = doc["b"];
        EXPECT_TRUE(doc["missing"].is_null());
        EXPECT_TRUE(doc["b"][7].is_null());
        EXPECT_TRUE(doc["b"]["not an object"].is_null());
        EXPECT_EQ(doc["a"]["n"].get<int>(), -3);
        EXPECT_TRUE(doc["t"].get<bool>());
        EXPECT_TRUE(doc.contains("a"));
        EXPECT_FALSE(doc["a"].contains("b"));
        EXPECT_EQ(doc.find("zzz"), doc.end());
        EXPECT_EQ(doc.find("t")->get<bool>(), true);
        std::vector<std::string> keys;
        for (auto it = doc.begin(); it != doc.end(); ++it) keys.push_back(it.key());
        EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "t"}));
        // A walk may start where find stopped, and ends past the last member.
        auto it = doc.find("b");
        EXPECT_EQ(it.key(), "b");
        EXPECT_EQ(it->size(), 3u);
        ++it;
        EXPECT_EQ(it.key(), "t");
        EXPECT_TRUE(it.value().get<bool>());
        ++it;
        EXPECT_EQ(it, doc.end());
        EXPECT_TRUE(it.value().is_null());
        EXPECT_THROW(it.key(), ContentValue::TypeError);
        EXPECT_THROW(doc["b"].begin().key(), ContentValue::TypeError);
        EXPECT_THROW(doc["b"][2].get<int>(), ContentValue::TypeError);
        EXPECT_THROW(doc.at("missing"), ContentValue::TypeError);
        EXPECT_EQ(doc["a"].value("n", 7), -3);
        EXPECT_EQ(doc["a"].value("m", 7), 7);
        std::vector<std::string> walked;
        for (auto entry : doc.items()) walked.push_back(entry.key() + "=" + entry.value().type_name());
        EXPECT_EQ(walked, (std::vector<std::string>{"a=object", "b=array", "t=boolean"}));
    }
    // The document went out of scope with `doc`; the member still reads.
    ASSERT_TRUE(member.is_array());
    ASSERT_EQ(member.size(), 3u);
    EXPECT_TRUE(member[0].is_number_integer());
    EXPECT_TRUE(member[1].is_number_float());
    EXPECT_EQ(member[2].get<std::string>(), "x");
    std::vector<double> numbers;
    for (ContentValue v : member)
        if (v.is_number()) numbers.push_back(v.get<double>());
    EXPECT_EQ(numbers, (std::vector<double>{1.0, 2.5}));
    EXPECT_EQ(ContentValue().size(), 0u);
    EXPECT_THROW(ContentValue::parse("{ \"a\": "), ContentValue::ParseError);
    EXPECT_THROW(ContentValue::parse("[1e400]"), ContentValue::ParseError);
}

}  // namespace
