#pragma once
// The demo's English: the server's translation tables for the texts a demo session meets (the main
// window, the demo modules and the common dialogs), so that an English session is English
// throughout and not Czech under English titles. Safe to run again; a translation edited since
// stays.
namespace zs {

class TDatabase;

void SeedDemoEnglish(TDatabase &Db);

} // namespace zs
