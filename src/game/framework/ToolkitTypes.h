#pragma once
// Registers the designers' toolkit: Bezier splines with their patterns, drawers and placers,
// palettes and small scene behaviours, and the UI utilities.
void RegisterToolkitTypes();
