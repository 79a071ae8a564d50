// The parameter table: the one description of the nine station parameters.

#include <gtest/gtest.h>

#include <QSet>

#include "device/DeviceRecord.h"
#include "device/ParamTable.h"

namespace {

TEST(ParamTable, EachParameterHasItsOwnFieldAndName) {
    QSet<QString> names;
    StationParams seen;
    for (const ParamSpec& param : ParamTable()) {
        SCOPED_TRACE(param.name);
        EXPECT_FALSE(names.contains(QLatin1String(param.name)));
        names.insert(QLatin1String(param.name));
        EXPECT_EQ(FindParam(param.name), &param);
        // Every earlier parameter has set its field: this one's must still be untouched.
        EXPECT_EQ(param.ValueIn(seen), 0) << "a field shared with an earlier parameter";
        param.SetIn(seen, 1);
    }
    EXPECT_EQ(seen, (StationParams{1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(names.size(), 9);
    EXPECT_EQ(FindParam("montime"), nullptr);  // names are exact
    EXPECT_EQ(FindParam("Model"), nullptr);
}

TEST(ParamTable, DefaultsAreInRangeAndANewRecordHoldsThem) {
    const StationParams defaults = DefaultParams();
    for (const ParamSpec& param : ParamTable()) {
        SCOPED_TRACE(param.name);
        EXPECT_TRUE(param.InRange(param.defaultValue));
        EXPECT_EQ(param.ValueIn(defaults), param.defaultValue);
        // A number has a unit; a choice has one item for every value of its range.
        if (param.IsChoice())
            EXPECT_EQ(int(param.itemKeys.size()), param.maximum - param.minimum + 1);
        else
            EXPECT_NE(param.unitKey, nullptr);
    }
    EXPECT_EQ(DeviceRecord().Params(), defaults);
    EXPECT_TRUE(ParamsOutOfRange(defaults).empty());
}

TEST(ParamTable, ChoiceItemsAndRanges) {
    const ParamSpec& ringNum = *FindParam("RingNum");
    const ParamSpec& monTime = *FindParam("MonTime");
    struct Case {
        const ParamSpec& param;
        int value;
        const char* itemKey;  // nullptr: none
    };
    const Case cases[] = {
        {ringNum, 0, nullptr},
        {ringNum, 1, "Label_RingOnce"},
        {ringNum, 4, "Label_CycleRing"},
        {ringNum, 5, nullptr},
        {monTime, 30, nullptr},  // a number has no items
    };
    for (const Case& c : cases) {
        const char* key = c.param.ItemKey(c.value);
        EXPECT_EQ(key ? QString::fromLatin1(key) : QString(),
                  c.itemKey ? QString::fromLatin1(c.itemKey) : QString())
            << c.param.name << " " << c.value;
    }

    StationParams params = DefaultParams();
    params.ringNum = 5;
    params.monTime = 5;
    const std::vector<const ParamSpec*> outside = ParamsOutOfRange(params);
    ASSERT_EQ(outside.size(), 2u);
    EXPECT_EQ(outside[0], &monTime);  // table order
    EXPECT_EQ(outside[1], &ringNum);
}

}  // namespace
