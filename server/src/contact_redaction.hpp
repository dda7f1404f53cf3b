// Takes e-mail addresses, phone numbers and payment card numbers out of chat messages before
// they go to the language model, as the application promises its users. A card number is a run
// of 13 to 19 digits (spaces or dashes between groups allowed) that passes the Luhn check; a
// phone number is any other run of 10 to 15 digits, optionally after "+", with spaces, dashes,
// dots or parentheses between them. Shorter runs (amounts, times) and dates stay.
#pragma once

#include <string>
#include <string_view>

namespace dovrik::server {

// The text with each address replaced by "[email]", each card number by "[card]" and each
// phone number by "[phone]".
std::string redact_contacts(std::string_view text);

}  // namespace dovrik::server
