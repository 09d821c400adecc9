#pragma once
// Puts PDF signing into the main window: the certificate settings page, the host command
// cmdSignPDF for module libraries, and the sign button's state.
class TFormMainZephro;

void InstallSigning(TFormMainZephro &Main);
