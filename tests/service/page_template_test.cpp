#include "answers/page_template.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "answers/page_assets.h"
#include "answers/week_page.h"

namespace velmaro::service {
namespace {

TEST(FillTemplate, FillsEveryPlaceholderWhereverItStands) {
    EXPECT_EQ(FillTemplate("<h1>{{title}}</h1>{{body}}<p>{{title}}</p>",
                           {{"title", "A & B"}, {"body", "{{not a placeholder}}"}}),
              "<h1>A & B</h1>{{not a placeholder}}<p>A & B</p>");
    EXPECT_THROW(FillTemplate("{{title}} {{missing}}", {{"title", "x"}}), std::logic_error);
    EXPECT_THROW(FillTemplate("{{title", {{"title", "x"}}), std::logic_error);
}

// The built-in pages have no placeholder that the service leaves unfilled.
TEST(FillTemplate, TheBuiltInPagesAreFilledWhole) {
    const std::string week = WeekPage("Москва", {}, {});
    EXPECT_EQ(week.find("{{"), std::string::npos);
    EXPECT_NE(week.find(std::string(PageStyle())), std::string::npos);
    const std::string failed = NoForecastPage("Москва", "<нет>", "Обновите страницу.");
    EXPECT_EQ(failed.find("{{"), std::string::npos);
    EXPECT_NE(failed.find("<h1>Прогноз на неделю: Москва</h1>"), std::string::npos);
    EXPECT_NE(failed.find("<strong>&lt;нет&gt;</strong>"), std::string::npos);
    EXPECT_NE(failed.find("<p>Обновите страницу.</p>"), std::string::npos);
}

}  // namespace
}  // namespace velmaro::service
