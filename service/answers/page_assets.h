#pragma once

#include <string_view>

namespace velmaro::service {

// The week pages' skeletons and style, built in from assets/pages/ (FillTemplate
// fills their placeholders).
std::string_view PageStyle();            // page-style.css
std::string_view WeekPageTemplate();     // week-page.html: title, style, about, chart, rows, footer
std::string_view MessagePageTemplate();  // message-page.html: style, message

}  // namespace velmaro::service
