// Takes e-mail addresses, phone numbers and payment card numbers out of chat messages and helper
// requests before they go to the language model, as the application promises its users. A card
// number is a run of 13 to 19 digits (spaces or dashes between groups allowed) that passes the Luhn
// check; a phone number is any other run of 10 to 15 digits, optionally after "+", with spaces,
// dashes, dots or parentheses between them. Shorter runs (amounts, times) and dates stay.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace dovrik::server {

// The text with each address replaced by "[email]", each card number by "[card]" and each
// phone number by "[phone]".
// One pass over the text: the work grows with its length however it is made up.
std::string redact_contacts(std::string_view text);

// The value with every text in it redacted, except the values of keys "id" and "…_id": they name
// rows the answer refers back to.
nlohmann::json redact_contacts_in(const nlohmann::json& value);

}  // namespace dovrik::server
