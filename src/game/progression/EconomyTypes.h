#pragma once
// Registers the component types of score, ranking, names, bank, experience and their widgets.
void RegisterEconomyTypes();
