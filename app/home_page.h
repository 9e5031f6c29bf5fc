// The product's home page, opened after asking whether the user is online.
#pragma once

#include <QString>

namespace ombrel {

inline constexpr char kHomePage[] = "https://www.ombrel.example/";

// Asks "Visiting our web site requires an internet connection." /
// "Are you connected to the internet now?"; on Yes opens the home page.
void AskAndOpenHomePage();

}  // namespace ombrel
