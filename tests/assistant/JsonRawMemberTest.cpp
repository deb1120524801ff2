#include "assistant/JsonRawMember.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonRawMember, FindsTheTopLevelNumberAsWritten)
{
    const std::pair<QByteArray, QByteArray> cases[] = {
        { R"({"id":123456789012345678901234567890,"method":"ping"})", "123456789012345678901234567890" },
        { R"({ "method" : "ping" , "id" : -1.50E+3 })", "-1.50E+3" },
        { "{\"id\":\n\t7\r\n}", "7" },
        // Only the top level counts, and only a number.
        { R"({"params":{"id":5},"list":[{"id":6},"}"],"id":8})", "8" },
        { R"({"params":{"id":5}})", "" },
        { R"({"id":"12"})", "" },
        { R"({"id":null})", "" },
        { R"({"id":[1]})", "" },
        // Keys are compared as the JSON text means them.
        { R"({"i\u0064":42})", "42" },
        { R"({"id\"":1,"x":"\"id\":2"})", "" },
        // The last of two counts, whatever its type.
        { R"({"id":1,"id":2})", "2" },
        { R"({"id":1,"id":"a"})", "" },
        { "[1]", "" },
        { "{}", "" },
    };
    for (const auto& [json, raw] : cases)
        EXPECT_EQ(velto::rawNumberMember(json, "id"), raw) << json.toStdString();
}

TEST(JsonRawMember, DeepNestingIsSkippedWithoutRecursion)
{
    const QByteArray json = "{\"deep\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + ",\"id\":3}";
    EXPECT_EQ(velto::rawNumberMember(json, "id"), "3");
}

} // namespace
