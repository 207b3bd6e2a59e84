// The capabilities of a source mapped onto the options of a scanner opened
// through the platform's scanner layer.
#pragma once

#include <string>
#include <vector>

#include "imaging/io/twainparams.h"
#include "platform/devices/sane.h"

// Reads every capability into caps, each with its fallback when the scanner
// has no option for it. Without `keepChanges` the change marks of the lists
// are cleared, so that only what the caller changes later is sent.
void IETW_ReadCapabilities(TSaneHandle& scanner, TIETWSourceCaps& caps, bool keepChanges);
// Reads back the resolutions and the pixel type the scanner holds now (the
// user may have set them in the scanner's own dialog), so the caller shows
// them (and sends them again when it sets them).
void IETW_ReadChosenSettings(TSaneHandle& scanner, TIETWSourceCaps& caps);
// Sends what changed, the pixel type always, and the frame when enabled.
// False when the scanner refuses the pixel type.
bool IETW_SendCapabilities(TSaneHandle& scanner, const TIETWSourceCaps& caps);

// The scan source a scanner's list of sources gives for the feeder and
// duplex wishes: duplex (both sides) is a feeder source whose name says
// duplex, and is taken only with the feeder; without a match the current
// source stays. '' when the list is empty.
std::string IETW_ChooseScanSource(const std::vector<std::string>& sources, const std::string& current, bool feeder,
                                  bool duplex);
// The width and height in millimetres of a standard paper size code
// (1 A4, 2 B5, 3 US letter, 4 US legal, 5 A5, 6 B4, 7 B6, 9 US ledger,
// 10 US executive, 11 A3, 12 B3, 13 A6, 14 C4, 15 C5, 16 C6); false for
// any other code.
bool IETW_PaperSize(int code, double& widthMM, double& heightMM);
