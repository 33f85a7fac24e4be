-- A small Lua module.
--[[ A block comment
     over two rows ]]
local M = {}

local LIMIT = 0xFF
local ratio = 2.5e-3

--- Returns a greeting for name.
function M.greet(name, ...)
  if name == nil or #name == 0 then
    return "hello, \"nobody\"\n"
  end
  local long = [[no \escape
  here]]
  for i, v in ipairs({ ... }) do
    print(i, v, 'it\'s')
  end
  return string.format("%s!", name) .. long
end

return setmetatable(M, { __index = _G })
--[==[ a level-2 comment with ]] inside
]==]
local s = [=[ a ]] b ]=] .. [==[ over
two ]] rows ]==]
--[=[ level 1 ]=] print(s)
