#pragma once

#include <string>

namespace velmaro {

// What the refresh cycle needs of the main window. Days are numbered 0, 1, 2 from
// the top block; pictures are numbered 0..16 in the order of the condition texts.
class ForecastView {
public:
    virtual ~ForecastView() = default;
    virtual void ClearDayPicture(int day) = 0;
    virtual void SetDayPicture(int day, int pictureIndex) = 0;
    virtual void SetDayText(int day, const std::u16string& text) = 0;
    virtual void SetStationName(const std::u16string& name) = 0;
    // A modal message with one OK button; returns when the user has closed it.
    virtual void ShowMessage(const std::u16string& message) = 0;
};

}  // namespace velmaro
