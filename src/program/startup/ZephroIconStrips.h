#pragma once
// The program's core icon strips: they ship with the program (read-only, the folder "icons" beside
// the program file) and seed the icon cache in the "Lib" working folder ("i12" ... "i192"), so
// that the very first window has its icons before any server has answered.
#include <QString>

// The folder of the shipped strips: "icons" beside the program file, else
// "../share/zephro/icons" from it (an installed program); empty when neither exists.
QString ShippedIconStripFolder();
// Copies each shipped strip into CacheFolder where the cached file is missing or older than the
// shipped one (a strip the server sent later stays). A file that cannot be written is left to
// the loader, which then goes without it. Gives the number of files copied.
int SeedIconStripCache(const QString &ShippedFolder, const QString &CacheFolder);
// Seeds the cache in DiskDirLib and points the package core's icon loader at it (prefix "i", no
// postfix); the server's date, hash and data are asked for once the main window wires them.
void SetupZephroIconStrips();
// For a box shown before the working folders exist (a bad "/b:" file): the screen's size and the
// shipped strips read in place, so that the box has its picture. Does nothing once the loader has
// a folder; the start-up's SetupZephroIconStrips later points it at the cache.
void SetupIconStripsForEarlyBox();
