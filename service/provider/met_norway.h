#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "forecast_day.h"
#include "stations/station_catalogue.h"

namespace velmaro::service {

// The Locationforecast 2.0 request for one station, to be appended to MET Norway's
// base address: the coordinates with four decimals at most, as its terms ask, and the
// station's height.
std::string MetNorwayQuery(const StationLocation& station);

// The program's condition (1-17) for one of MET Norway's symbol codes ("rainshowers",
// "clearsky_day": the part after "_" is the light of the hour and changes nothing)
// and the day's rounded highest wind speed in m/s. A code it does not know is a
// cloudy day without much precipitation, as for Open-Meteo.
std::int32_t ConditionForSymbolCode(std::string_view symbolCode, std::int32_t windSpeed);

// Pressure at sea level in hPa as it is at `altitude` metres with the air at
// `temperature` °C there (the international barometric formula with the station's
// temperature).
double PressureAtAltitude(double seaLevelHectopascals, double altitude, double temperature);

// The days of an answer to MetNorwayQuery, cut into the station's local days by
// `utcOffsetSeconds`, from the first day of its time series while each day has what
// the program shows: the day's lowest and highest temperature (of the hours and of the
// six-hour periods), its strongest wind and that wind's direction, the highest chance
// of precipitation (which may be unknown), the pressure at the station's height nearest
// 03:00 and 15:00, and the weather of the period nearest midday. Days after the first
// need hours before and after noon. Nothing when the text is not such an answer: not
// JSON, other units, values of the wrong kind or outside their range.
std::optional<ProviderForecast> ParseMetNorwayForecast(std::string_view json, double altitude,
                                                       int utcOffsetSeconds);

}  // namespace velmaro::service
