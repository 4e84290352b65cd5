#pragma once

#include <array>
#include <string>
#include <vector>

#include "forecast/day_texts.h"
#include "refresh/forecast_view.h"
#include "refresh/refresh_cycle.h"

// Records what the refresh cycle shows, as the main window would hold it.
class FakeForecastView : public velmaro::ForecastView {
public:
    // The pictogram the window would show: the condition's row, -1 for none.
    void SetDayCondition(int day, std::int32_t condition) override {
        pictures[day] = velmaro::IsCondition(condition) ? condition - 1 : -1;
    }
    void SetDayText(int day, const std::u16string& text) override { labels[day] = text; }
    void SetStationName(const std::u16string& name) override { station = name; }
    void ShowMessage(const std::u16string& message) override { messages.push_back(message); }

    std::array<int, 3> pictures{-2, -2, -2};  // -2: never touched, -1: cleared
    std::array<std::u16string, 3> labels;
    std::u16string station = u"(unset)";
    std::vector<std::u16string> messages;
};

// One refresh cycle of a fresh program against the service at base, as the window
// would see it.
inline FakeForecastView RefreshOnce(const std::string& base, const velmaro::RefreshFiles& files) {
    velmaro::RefreshCycle refresh(base, files, [](int) { return std::u16string(u"Чт"); });
    FakeForecastView view;
    refresh.Run(view);
    return view;
}
