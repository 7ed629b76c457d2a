#!/bin/bash
# Installs the display program; 1 keeps the Panel Studio configuration.
exit 0
