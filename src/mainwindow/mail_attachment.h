// Hands a file to the desktop's mail program as an attachment of a new mail.
#pragma once

#include <string>

namespace mainwindow {

// Starts xdg-email with the file attached and returns at once. Where there is no
// xdg-email, or it ends with an error (no mail program set up, say), a box says so and
// where the file lies, so that the user can attach it by hand.
void MailFileAsAttachment(const std::string& nativePath);

}  // namespace mainwindow
