#pragma once
// Registers every component type of the game and its framework with the content loader.
// Idempotent.
void RegisterGameTypes();
