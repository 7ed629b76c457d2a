/*
 * Constructors that give each dictionary exception its fixed message, so throw sites pass nothing.
 */
#include "channels/dictionary/channel_list_exceptions.h"

ECategoryNotFound::ECategoryNotFound() : Exception("ListedCategory not found")
{
}

EChannelNotFound::EChannelNotFound() : Exception("Channel not found")
{
}

EDuplicateIdentifier::EDuplicateIdentifier() : Exception("Duplicate Identifier.")
{
}
