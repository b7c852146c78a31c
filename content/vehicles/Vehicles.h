#pragma once
// The vehicle templates, registered under "Vehicles/<name>".

namespace content {

void RegisterVehicles();

} // namespace content
