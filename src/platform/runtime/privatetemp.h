// The program's own temporary folder: made on first use, readable only by
// this user, different for every run and removed when the program ends.
// Work pictures go here, so the program never touches (or deletes) the
// temporary files of other programs.
//
// While the program runs it holds a lock on a mark in the folder; the
// system lets go of it when the program ends in any way, so a later start
// can tell the folder of a program that was killed from one in use.
#pragma once

#include <string>

// The folder, with a trailing '/'; "" when none can be made.
std::string PrivateTempFolder();

// Makes SIGTERM, SIGINT and SIGHUP remove the folder before they end the
// program, as a normal end does; a signal the program was started with
// ignored stays ignored. For the program's main, once.
void RemovePrivateTempOnSignals();

// Removes the work folders that programs no longer running left in the
// system's temporary folder (a killed print's files, say), and the names
// beside a user's file they noted while putting it in place (placefile.h).
// Folders of running programs and of other users stay. Returns how many
// folders went.
int RemoveLeftTempFolders();
