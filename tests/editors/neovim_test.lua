-- SPDX-License-Identifier: Apache-2.0
-- Neovim headless as a real LSP client of reposit lsp, with the configuration the docs give:
-- a diagnostic at the editor's line after a long first line, then a jump from an access's
-- attribute to the template's line. Exits 0 when all holds, 1 saying what did not.
--   REPOSIT_PROGRAM=<reposit> REPOSIT_CONFIG=<reposit.lua> FIXTURES=<dir>
--   nvim --headless --clean -c "luafile neovim_test.lua"
local function fail(message)
  io.stderr:write("neovim_test: " .. message .. "\n")
  vim.cmd("cquit 1")
end

local function check(ok, message)
  if not ok then
    fail(message)
  end
end

vim.g.reposit_program = os.getenv("REPOSIT_PROGRAM")
dofile(os.getenv("REPOSIT_CONFIG"))
local fixtures = os.getenv("FIXTURES")

vim.cmd("edit " .. fixtures .. "/long.def")
local long = vim.api.nvim_get_current_buf()
check(vim.bo.filetype == "reposit", "the file type is '" .. vim.bo.filetype .. "'")
check(vim.wait(20000, function() return #vim.diagnostic.get(long) > 0 end, 20),
  "no diagnostics for long.def")
local on_line_4 = false
for _, d in ipairs(vim.diagnostic.get(long)) do
  if d.message:find("Intger", 1, true) then
    on_line_4 = d.lnum == 3 and d.col == 4 and d.severity == vim.diagnostic.severity.ERROR
  end
end
check(on_line_4, "no error at line 4: " .. vim.inspect(vim.diagnostic.get(long)))

vim.cmd("edit " .. fixtures .. "/model/uses.def")
check(vim.wait(20000, function() return #vim.lsp.buf_get_clients(0) > 0 end, 20),
  "no client for uses.def")
vim.api.nvim_win_set_cursor(0, { 4, 12 }) -- on "length" of "      Real length"
vim.lsp.buf.definition()
check(vim.wait(20000, function() return vim.api.nvim_buf_get_name(0):match("tree%.def$") end, 20),
  "the definition did not open tree.def")
local row = vim.api.nvim_win_get_cursor(0)[1]
check(row == 6, "the definition is on line " .. row .. ", not on the template's line 6")
vim.cmd("qall!")
