#pragma once
// The view's page scripts as the engine gets them. The engine runs every
// script added with AddScriptToExecuteOnDocumentCreated in every frame of
// every document, and does not promise to run several in the order they were
// added; so the view adds one script, which does everything in the order the
// bridge needs: print taken over in every frame (webview2_print.h), the
// channel (webview2_bridge.h), then the page scripts, then the channel taken
// away. The page scripts run in the top frame only, and
// only in the documents the config names, which the script checks itself
// against the document's origin (the engine has no allow-list of its own): a
// document of a named host on another port than the pattern's is not one.
// Each page script runs in a function of its own, called as a script's top
// level is: a 'use strict' directive at its start applies to it and to it
// alone, and its top-level declarations (let and const too) are the
// function's, never the page's globals. One that throws is reported as an
// uncaught error would be, and the others, and the channel's removal, still
// run.

#include <expected>
#include <string>
#include <vector>

#include "platform/error.h"

namespace vibrel::platform {

// The origins, as a document's `location.origin` spells them, of the
// documents `patterns` name ("scheme://host/*" or "scheme://host:port/*").
// A pattern that names less or more than a whole origin (a path, a wildcard
// host) cannot be checked by origin, and is an error.
std::expected<std::vector<std::string>, Error> webview2_page_script_origins(
    const std::vector<std::string>& patterns);

// `source` in a function of its own, called with the global object as `this`
// as a script of its own would be.
std::string webview2_page_script_scope(const std::string& source);

// The one script added to the view: the channel, `page_scripts` in order in
// the top frame of documents of `origins` (of every document when there are
// none), the channel taken away.
std::string webview2_document_script(const std::vector<std::string>& page_scripts,
                                     const std::vector<std::string>& origins);

}  // namespace vibrel::platform
