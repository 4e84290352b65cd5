#pragma once

#include <cstdint>
#include <string>

namespace velmaro {

// What the refresh cycle needs of the main window. Days are numbered 0, 1, 2 from
// the top block.
class ForecastView {
public:
    virtual ~ForecastView() = default;
    // The day's weather condition code; the view shows its pictogram, or none for a
    // code outside the condition table.
    virtual void SetDayCondition(int day, std::int32_t condition) = 0;
    virtual void SetDayText(int day, const std::u16string& text) = 0;
    virtual void SetStationName(const std::u16string& name) = 0;
    // A modal message with one OK button; returns when the user has closed it.
    virtual void ShowMessage(const std::u16string& message) = 0;
};

}  // namespace velmaro
