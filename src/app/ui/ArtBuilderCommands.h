// The Debug menu's builders of gallery art: Build Artwork DataBases, Build Browser, the
// Build Browsers entries and Templates > Thumbnail Templates. Each asks for its folders or
// files with Qt's own file dialogs and shows every message of the builder as a plain
// message box (caption the message, text the path); the work is CArtBuilder's.
#pragma once

class CMainFrame;

// Gives the frame its handlers of these commands.
void InstallArtBuilderCommands(CMainFrame& frame);
