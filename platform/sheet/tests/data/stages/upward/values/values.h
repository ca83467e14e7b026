// Values.
#pragma once
