#pragma once
// The composition root: registers every component type of the game and its framework with the
// content loader. The one place that names every game folder, so it lives with the program.
// Idempotent.
void RegisterGameTypes();
