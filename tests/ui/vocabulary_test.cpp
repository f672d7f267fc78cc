// The window describes a store key the way the parameter table does.

#include <QLabel>

#include <algorithm>
#include <string>

#include "io/parameter_table.h"
#include "ui/ui_support.h"
#include "ui/vocabulary.h"

namespace vantorel {
namespace {

using test::WindowTest;

QString text_of(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Every labelled row of a store key, on every page and for every method, shows the label and
// hint of the key's row: a room that wrote its own text for a key would say something the
// rest of the program does not.
TEST_F(WindowTest, EveryKeyRowShowsTheLabelAndHintOfItsTableRow)
{
    int rows = 0;
    for (const QString& method : {QStringLiteral("TIC"), QStringLiteral("TOP")}) {
        choose_method(method);
        for (QWidget* label : w->findChildren<QWidget*>()) {
            const QString key = label->property("param_name").toString();
            const ParameterRow* row = key.isEmpty() ? nullptr : find_parameter_row(key.toStdString());
            if (!row) continue;  // a hint of a range pair: no store key of its own
            ++rows;
            const auto texts = label->findChildren<QLabel*>();
            ASSERT_FALSE(texts.isEmpty()) << key.toStdString();
            EXPECT_EQ(texts[0]->text().toStdString(), std::string(row->label.empty() ? row->key : row->label));
            QString hint = text_of(row->hint);
            hint.replace(text_of(SITE_MARKER), product_site_url());
            EXPECT_EQ((texts.size() > 1 ? texts[1]->toolTip() : QString()).toStdString(), hint.toStdString())
                << row->key;
        }
    }
    EXPECT_GT(rows, 0);
}

// A search range's row shows the label of the quantity it spans, as the contour page's row of
// that quantity does, and the pair's own hint.
TEST_F(WindowTest, SearchRangesCarryTheLabelOfTheirQuantity)
{
    int rows = 0;
    for (const QString& method : {QStringLiteral("TIC Optimization"), QStringLiteral("TOP Optimization")}) {
        optimization().set_method(method);
        for (QWidget* label : optimization().findChildren<QWidget*>()) {
            const std::string key = label->property("param_name").toString().toStdString();
            const auto pair = std::find_if(RANGE_PAIRS.begin(), RANGE_PAIRS.end(),
                                           [&key](const RangePair& r) { return r.pair == key; });
            if (pair == RANGE_PAIRS.end()) continue;
            ++rows;
            const auto texts = label->findChildren<QLabel*>();
            ASSERT_EQ(texts.size(), 2) << key;
            EXPECT_EQ(texts[0]->text().toStdString(), std::string(find_parameter_row(pair->quantity)->label)) << key;
            EXPECT_EQ(texts[1]->toolTip().toStdString(), std::string(pair->hint)) << key;
        }
    }
    EXPECT_EQ(rows, 5);  // TIC: Mach, truncation; TOP: Mach and both angles
}

}  // namespace
}  // namespace vantorel
